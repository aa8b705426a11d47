#include "gallery/PictureColours.h"

#include <algorithm>

#include "imaging/model/colour/imicc.h"
#include "imaging/model/colour/imsrgbcheck.h"

namespace {

// The sRGB profile every conversion ends in, made on first use.
TIMICC& Srgb() {
  static TIMICC profile;
  static const bool loaded = [] {
    profile.LoadSystemSRGB();
    return true;
  }();
  (void)loaded;
  return profile;
}


// Every pixel has three equal channels, as decoded gray pictures have.
bool IsGray(const TBitmap& bitmap) {
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* p = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x, p += 3)
      if (p[0] != p[1] || p[1] != p[2]) return false;
  }
  return true;
}

}  // namespace

TSourceColours::TSourceColours(const std::vector<uint8_t>& icc) {
  if (icc.empty()) return;
  profile_ = std::make_unique<TIMICC>();
  profile_->LoadFromBuffer(icc.data(), static_cast<int64_t>(icc.size()));
  if (!profile_->IsValid()) profile_.reset();
}

TSourceColours::~TSourceColours() = default;

bool TSourceColours::CmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, uint32_t width, bool inverted) {
  // A profile that cannot take CMYK is not tried again for every row.
  if (!profile_ || cmykRefused_) return false;
  if (!profile_->Transform(Srgb(), inverted ? crfCMYKStored : crfCMYKInk, crfBGR, 0, 0, cmyk, bgr, width)) {
    cmykRefused_ = true;
    return false;
  }
  cmykConverted_ = true;
  return true;
}

bool TSourceColours::ToSrgb(TBitmap& bitmap) {
  if (!profile_ || cmykConverted_ || bitmap.Empty() || bitmap.PixelFormat() != pf24bit) return false;
  // An RGB profile, else a gray one; a profile of neither kind (CMYK on an
  // RGB file, Lab, ...) does not fit the pixels and is ignored.
  int32_t inFormat = crfBGR;
  if (!profile_->Transform(Srgb(), crfBGR, crfBGR, 0, 0, nullptr, nullptr, 0)) {
    // A gray profile describes gray pixels only; on a colour picture it is
    // a mistake of the file and is ignored.
    inFormat = crfGray;
    if (!IsGray(bitmap) || !profile_->Transform(Srgb(), crfGray, crfBGR, 0, 0, nullptr, nullptr, 0)) return false;
  }
  if (IsSrgbInEffect(*profile_, Srgb(), inFormat)) return false;
  const auto width = static_cast<size_t>(bitmap.Width());
  std::vector<uint8_t> in(width * 3);
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    if (inFormat == crfGray) {
      // Decoded gray comes as three equal channels.
      for (size_t x = 0; x < width; ++x) in[x] = row[3 * x];
    } else {
      std::copy(row, row + width * 3, in.begin());
    }
    profile_->Transform(Srgb(), inFormat, crfBGR, 0, 0, in.data(), row, static_cast<int64_t>(width));
  }
  return true;
}
