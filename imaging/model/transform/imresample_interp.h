// Area-integrating resampler behind the bilinear and bicubic filters for
// gray and colour rasters of 8 and 16 bits per channel: every target pixel is
// the area average of the source over its footprint, and inside a source
// pixel the source is sampled by bilinear or bicubic interpolation along the
// axes that grow.
#pragma once

#include <cstdint>

#include "imaging/model/bitmap/implainimage.h"

// Cubic convolution (a = -1) of four samples at fraction t between p0 and
// p1: weights 1 - 2d^2 + d^3 for a distance d < 1, 4 - 8d + 5d^2 - d^3
// beyond; the sum is clamped to minimum .. maximum.
long double CubicClamp(long double pm1, long double p0, long double p1, long double p2, long double maximum,
                       long double minimum, long double t);

// Resamples a raster of 1 or 3 channels of 8 bits (BitsPerPixel 8 or 24) or
// 16 bits (16 or 48) to tw x th in the same depth. Progress, when set, after
// each target row: Trunc((row + 1) / th * 100).
TPlainImage InterpolateResamplePlain(const TPlainImage& source, int32_t tw, int32_t th, bool bicubic,
                                     const TPlainPercent& percent);
