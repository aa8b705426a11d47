// The standard rotation engine on plain rasters: exact quarter turns, then a
// rotation by the remaining angle of at most 45 degrees as three shears with
// an optional two-pixel antialiasing blend; and the nearest-pixel turn of
// 1-bit and 8-bit rasters by truncated sine and cosine. A positive angle
// turns the picture counter-clockwise as seen on screen.
#pragma once

#include <cstdint>

#include "imaging/model/bitmap/implainimage.h"
#include "platform/sysutils.h"

// Quarter turns of a raster of any depth (1 bit or whole bytes per pixel).
// Clockwise: Dest(x, y) = Source(y, H - 1 - x). Counter-clockwise:
// Dest(x, y) = Source(W - 1 - y, x). The result is H x W.
TPlainImage QuarterTurnCW(const TPlainImage& source);
TPlainImage QuarterTurnCCW(const TPlainImage& source);
// Half turn: both axes reversed.
TPlainImage HalfTurn(const TPlainImage& source);

// The blend of the shears: previous pixel p weighted a, current q weighted
// b = 4096 - a, Nearest((p a + q b + 2048) / 4096) with ties to even, clamped
// to 0..255. a may be negative (down to -2048), which extrapolates.
inline uint8_t ShearBlend(int32_t p, int32_t q, int32_t a, int32_t b) {
  const int32_t n = p * a + q * b + 2048;
  int32_t whole = n >> 12;  // floor, also for negative sums
  const int32_t rest = n - whole * 4096;
  if (rest > 2048 || (rest == 2048 && (whole & 1) != 0)) ++whole;
  return ClampToByte(whole);
}

// Sizes of the three shears of a W x H raster by r degrees (0 < |r| <= 45).
struct TShearSizes {
  int32_t W1 = 0, D1 = 0, H2 = 0, D2 = 0, H3 = 0, W3 = 0;
};
TShearSizes ShearRotateSizes(int32_t width, int32_t height, long double degrees);

// Rotates `source` (1 or 3 bytes per pixel) by r degrees, 0 < |r| <= 45,
// into a new W3 x H3 raster whose uncovered corners hold `background`
// (BytesPerPixel bytes). Progress, when set, is called after every row or
// column of each pass without a change test.
TPlainImage ShearRotate(const TPlainImage& source, long double degrees, bool antialias, const uint8_t* background,
                        const TPlainPercent& percent);

// The standard engine's reduction of an angle to whole thousandths of a
// degree within one turn: Trunc(angle * 1000) rem 360000 (0 for a
// non-finite angle). A multiple of 90000 is a sequence of exact quarter turns.
int64_t ReducedThousandths(double angle);

// The whole standard engine on a raster of 1 or 3 bytes per pixel: the angle
// is reduced to thousandths of a degree within one turn, quarter turns bring
// the rest into -45 .. 45, and the shears do the rest. A non-finite angle
// leaves the raster as it is.
void RotateStandardPlain(TPlainImage& image, bool antialias, const uint8_t* background, double angle,
                         const TPlainPercent& percent);

// Nearest-pixel turn by sine and cosine truncated to four decimals, into a
// new raster of the same depth (1 bit or 1 byte per pixel). Multiples of 90
// degrees are exact turns. Outside pixels get `background` (for 1 bit: set
// when non-zero). Progress, when set, after each target row of the general
// case: Trunc(k * 100 / M).
TPlainImage RotateTruncatedPlain(const TPlainImage& source, uint8_t background, double angle,
                                 const TPlainPercent& percent);
