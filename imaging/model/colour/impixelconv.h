// Pixel-format conversion of TIMBitmap: the shared row readings, the 8 x 8
// ordered-dither matrix and the gray and float rules that the conversion
// matrix (TIMBitmap::ConvertPixelFormat, ChangePixelFormat), the one-bit
// conversions and the colour reduction have in common.
#pragma once

#include <cstdint>

#include "imaging/model/core/imdefs.h"

// The 8 x 8 Bayer matrix, values 0..63: OrderedDitherMatrix[x mod 8][y mod 8].
// A pixel of level 0..63 (64 for near-white where a rule says so) is white
// when its level is greater than the entry.
extern const uint8_t OrderedDitherMatrix[8][8];

// (R x GrayWeightRed + G x GrayWeightGreen + B x GrayWeightBlue) div 100.
inline int32_t GrayOfRGB(int32_t red, int32_t green, int32_t blue) {
  return (red * GrayWeightRed + green * GrayWeightGreen + blue * GrayWeightBlue) / 100;
}
inline int32_t GrayOfRGB(const TIMRGB& c) { return GrayOfRGB(c.Red, c.Green, c.Blue); }

// Float gray is not clamped: trunc(V x 255) and trunc(V x 65535) keep their
// low 8 or 16 bits. NaN, infinities and values beyond 64 bits give 0, so no
// float converts out of range.
uint8_t FloatToLow8(float v);
uint16_t FloatToLow16(float v);
