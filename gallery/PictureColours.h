// The colours of a source picture whose file carries an ICC profile: the
// thumbnails and display images are written without a profile, so that
// browsers take them as sRGB, and pixels described by another profile (Adobe
// RGB, ProPhoto, a press CMYK profile, a gray profile) are converted to sRGB
// through LittleCMS after decoding. A picture without a profile, or with one
// that is sRGB in effect, keeps its decoded pixels unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/canvas/graphics.h"

class TIMICC;

class TSourceColours {
 public:
  // `icc`: the profile embedded in the source file, empty when it has none.
  explicit TSourceColours(const std::vector<uint8_t>& icc);
  ~TSourceColours();
  TSourceColours(const TSourceColours&) = delete;
  TSourceColours& operator=(const TSourceColours&) = delete;

  // One row of CMYK samples (`inverted`: stored as 255 minus ink) to blue,
  // green, red through a CMYK profile. False when the profile is no CMYK
  // profile, so that the decoder's formula is used.
  bool CmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, uint32_t width, bool inverted);
  // Converts a decoded picture from its RGB or gray profile to sRGB, unless
  // its rows came through CmykRowToBgr already or the profile is sRGB in
  // effect. Returns true when pixels were changed.
  bool ToSrgb(TBitmap& bitmap);

 private:
  std::unique_ptr<TIMICC> profile_;
  bool cmykConverted_ = false;
  bool cmykRefused_ = false;
};
