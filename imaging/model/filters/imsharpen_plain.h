// Local-contrast sharpening of 24-bit rasters and the 3 x 3 integer
// convolution of 8-bit gray rasters, on plain rasters. The bitmap-level
// operations copy into these and back.
#pragma once

#include <cstdint>

#include "imaging/model/bitmap/implainimage.h"

// Nine coefficients in row order (top-left, top, top-right, left, centre,
// right, bottom-left, bottom, bottom-right), then the divisor.
struct Kernel3x3 {
  int32_t Coefficients[9] = {};
  int32_t Divisor = 1;
};

// Sharpens columns x1 .. x2 - 1 and rows y1 .. y2 - 1 of a 24-bit raster (the
// rectangle clipped to the raster). Each channel v is pushed away from the
// mean m of its (2 half + 1)-square window without the centre row and column,
// half = neighbourhood div 2: Trunc((v - m) * intensity / 10 + v), clamped to
// 0..255; the quotient is taken exactly. Every result is computed from the
// unchanged raster; pixels outside the rectangle keep their values. Progress,
// when set, after each row y: Trunc((y - y1 + 1) * 100 / (last row - y1 + 0.5)),
// limited to 100.
void SharpenPlain(TPlainImage& image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t intensity,
                  int32_t neighbourhood, const TPlainPercent& percent);

// 3 x 3 convolution of an 8-bit raster over columns x1 .. x2 - 1 and rows
// y1 .. y2 - 1 (clipped): |sum| div divisor clamped to 0..255, neighbours past
// the border repeat the border pixel, a divisor of 0 counts as 1. Pixels
// outside the rectangle are kept.
void Convolve3x3GrayPlain(TPlainImage& image, const Kernel3x3& kernel, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2);
