#include "viewer/viewercolours.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imicc.h"

namespace {

// Colours that tell an sRGB profile from others: every gray level (tone
// curves) and a cube of six levels a side (primaries, white point).
std::vector<uint8_t> ProbePixels() {
  std::vector<uint8_t> bgr;
  for (int v = 0; v < 256; ++v) bgr.insert(bgr.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
  for (int b = 0; b < 6; ++b)
    for (int g = 0; g < 6; ++g)
      for (int r = 0; r < 6; ++r) bgr.insert(bgr.end(), {uint8_t(b * 51), uint8_t(g * 51), uint8_t(r * 51)});
  return bgr;
}

// True when converting through the profile moves no probe colour by more
// than one level: the profile describes sRGB (whoever wrote it), and the
// decoded pixels are kept exactly as they are.
bool IsSrgbInEffect(TIMICC& profile, TIMICC& srgb, int32_t inFormat) {
  const std::vector<uint8_t> probe = ProbePixels();
  std::vector<uint8_t> in;
  int64_t count = static_cast<int64_t>(probe.size() / 3);
  if (inFormat == crfGray) {
    count = 256;
    for (int v = 0; v < 256; ++v) in.push_back(static_cast<uint8_t>(v));
  } else {
    in = probe;
  }
  std::vector<uint8_t> out(static_cast<size_t>(count) * 3);
  if (!profile.Transform(srgb, inFormat, crfBGR, 0, 0, in.data(), out.data(), count)) return true;
  for (size_t i = 0; i < out.size(); ++i)
    if (std::abs(int{out[i]} - int{probe[i]}) > 1) return false;
  return true;
}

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
