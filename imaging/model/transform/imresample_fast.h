// The resampling engines besides the filter kernels, on plain rasters:
// nearest pixel for every depth, two-pass fixed-point linear interpolation
// (box averaging when reducing), 1-bit to gray, and the projection to a
// 1-bit raster that keeps thin dark or light lines.
#pragma once

#include <cstdint>

#include "imaging/model/bitmap/implainimage.h"

// Nearest pixel: target column i reads source column Trunc((sw / tw) i), row
// j reads Trunc((sh / th) j). Any depth (1 bit or whole bytes). Target is
// allocated at tw x th in the source's depth. Progress, when set, after
// target row j: Trunc(j * 100 / (th + 0.5)), only on change.
TPlainImage StretchNearestPlain(const TPlainImage& source, int32_t tw, int32_t th, const TPlainPercent& percent);

// Two-pass linear resampling of 1- or 3-byte pixels with 17 fraction bits:
// interpolation between neighbours along an axis that grows, the integer
// mean of the covered source pixels along one that does not. At the same
// size the source is copied. Progress, when set, after every row of each
// pass: Trunc(y * 100 / (sh + th + 0.5)), then Trunc((sh + j) * 100 / ...).
TPlainImage FastLinearPlain(const TPlainImage& source, int32_t tw, int32_t th, const TPlainPercent& percent);

// 1-bit source (set = 255) to a 24-bit gray target: a copy (staying 1-bit)
// at the same size, interpolation on both axes when either grows, else
// MonoBoxToGray24Plain over the whole source.
TPlainImage FastLinearMonoPlain(const TPlainImage& source, int32_t tw, int32_t th);

// The share of set bits (255 x set div pixels) in each target pixel's box of
// the source rectangle x1..x2, y1..y2 (inclusive), as 24-bit gray. Boxes are
// clipped to the rectangle.
TPlainImage MonoBoxToGray24Plain(const TPlainImage& source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 int32_t tw, int32_t th);

// Projection of a 24-bit or 1-bit source onto a tw x th 1-bit raster. Target
// column k covers source columns col(k - 1) .. col(k), col(i) = Trunc((sw /
// tw) i), column 0 only column 0; rows likewise. whiteOnBlack: a bit is set
// when any pixel of its box is light (all channels above 128, or a set bit);
// otherwise a bit is cleared when any pixel is dark (all channels below 128,
// or a clear bit). Progress, when set, after target row j: Trunc(j * 100 /
// (th + 0.5)).
TPlainImage ProjectPlain(const TPlainImage& source, int32_t tw, int32_t th, bool whiteOnBlack,
                         const TPlainPercent& percent);
