#include "viewer/viewercolours.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/io/ioparams.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imicc.h"
#include "imaging/model/colour/imsrgbcheck.h"

namespace {

// Every pixel has three equal channels, as decoded gray pictures have.
bool IsGray(TIMBitmap& bitmap) {
  const int32_t width = bitmap.GetWidth();
  for (int32_t y = 0; y < bitmap.GetHeight(); ++y) {
    const uint8_t* p = bitmap.RowPointer(y);
    for (int32_t x = 0; x < width; ++x, p += 3)
      if (p[0] != p[1] || p[1] != p[2]) return false;
  }
  return true;
}

// Whether a transform from the profile's pixels in layout `format` to sRGB
// can be made (nothing is converted).
bool Takes(TIMICC& profile, TIMICC& srgb, int32_t format) {
  return profile.Transform(srgb, format, crfBGR, 0, 0, nullptr, nullptr, 0);
}

}  // namespace

TProfileKind ProfileKind(TIMICC& Profile, TIMICC& Srgb) {
  if (!Profile.IsValid() || !Srgb.IsValid()) return TProfileKind::None;
  if (Takes(Profile, Srgb, crfBGR)) return TProfileKind::Rgb;
  if (Takes(Profile, Srgb, crfCMYKStored)) return TProfileKind::Cmyk;
  if (Takes(Profile, Srgb, crfGray)) return TProfileKind::Gray;
  return TProfileKind::None;
}

bool ConvertToSrgb(TIMBitmap& Bitmap, TIMICC& Profile, TIMICC& Srgb) {
  if (Bitmap.IsEmpty() || Bitmap.GetPixelFormat() != im24RGB) return false;
  const TProfileKind kind = ProfileKind(Profile, Srgb);
  // A gray profile describes gray pixels only; on a colour picture it is a
  // mistake of the file and is ignored, as is a CMYK profile on RGB pixels.
  if (kind != TProfileKind::Rgb && (kind != TProfileKind::Gray || !IsGray(Bitmap))) return false;
  const int32_t inFormat = kind == TProfileKind::Gray ? crfGray : crfBGR;
  if (IsSrgbInEffect(Profile, Srgb, inFormat)) return false;
  const auto width = static_cast<size_t>(Bitmap.GetWidth());
  std::vector<uint8_t> in(width * 3);
  for (int32_t y = 0; y < Bitmap.GetHeight(); ++y) {
    uint8_t* row = Bitmap.RowPointer(y);
    if (inFormat == crfGray) {
      // Decoded gray comes as three equal channels.
      for (size_t x = 0; x < width; ++x) in[x] = row[3 * x];
    } else {
      std::memcpy(in.data(), row, width * 3);
    }
    Profile.Transform(Srgb, inFormat, crfBGR, 0, 0, in.data(), row, static_cast<int64_t>(width));
  }
  return true;
}

bool ConvertCmykToSrgb(TIMBitmap& Bitmap, TIMICC& Profile, TIMICC& Srgb) {
  if (Bitmap.IsEmpty() || Bitmap.GetPixelFormat() != imCMYK) return false;
  if (ProfileKind(Profile, Srgb) != TProfileKind::Cmyk) return false;
  const int32_t width = Bitmap.GetWidth(), height = Bitmap.GetHeight();
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> cmyk;
  try {
    cmyk.resize(rowBytes * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int32_t y = 0; y < height; ++y) std::memcpy(cmyk.data() + rowBytes * size_t(y), Bitmap.RowPointer(y), rowBytes);
  if (!Bitmap.AllocateImage(width, height, im24RGB)) return false;
  for (int32_t y = 0; y < height; ++y)
    Profile.Transform(Srgb, crfCMYKStored, crfBGR, 0, 0, cmyk.data() + rowBytes * size_t(y), Bitmap.RowPointer(y),
                      width);
  return true;
}

void ForgetInputProfile(TIOParamsVals& Params) {
  if (Params.InputICCProfile) Params.InputICCProfile->Applied = true;
  constexpr uint8_t kMarkerApp2 = 0xE2;
  TIMMarkerList& markers = Params.JpegMarkers;
  for (int32_t i = markers.Count() - 1; i >= 0; --i)
    if (markers.MarkerType(i) == kMarkerApp2 && IsJpegIccChunk(markers.MarkerData(i), markers.MarkerLength(i)))
      markers.DeleteMarker(i);
}
