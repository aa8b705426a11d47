// Rotation engines that map every target pixel back into the source by the
// inverse rotation about the image centres: bilinear and bicubic sampling for
// 8- and 24-bit rasters, a truncating nearest-pixel mapping for rasters of any
// whole-byte depth, and the nearest-pixel turn used to draw turned layers.
// A positive angle turns the picture counter-clockwise on screen.
#pragma once

#include <cstdint>

#include "imaging/model/bitmap/implainimage.h"

enum TIMRotateQuality : uint8_t { rqStandard = 0, rqBilinear = 1, rqBicubic = 2 };

// Samplers of a raster with `C` bytes per pixel (1 or 3); coordinates
// outside the raster read `background`.
// Bilinear: ix = Trunc(x), fx = x - Floor(x) (likewise y); value
// Trunc(top + (bottom - top) fy).
void SampleBilinear(const TPlainImage& image, long double x, long double y, const uint8_t* background, uint8_t* out);
// Bicubic convolution (a = -1) over the 4 x 4 neighbourhood, ix = Trunc(x),
// fx = x - ix; the truncated sum is limited to 0..255 (an undershoot gives 0).
void SampleBicubic(const TPlainImage& image, long double x, long double y, const uint8_t* background, uint8_t* out);

// Turns an 8- or 24-bit raster by `angle` degrees with bilinear or bicubic
// sampling: a 3-pixel background frame is added, the framed picture turned
// into Nearest(|cos| (W' - 1) + |sin| (H' - 1)) x Nearest(|sin| (W' - 1) +
// |cos| (H' - 1)), and the frame taken off again (6 pixels less each way).
// Progress, when set: Trunc(y * 100 / OH) after each target row.
TPlainImage RotateInterpolatedPlain(const TPlainImage& source, const uint8_t* background, TIMRotateQuality mode,
                                    double angle, const TPlainPercent& percent);

// The same frame and size with a nearest-pixel mapping by truncated parts, for
// any whole-byte depth; `background` holds one pixel.
TPlainImage RotateGeneralPlain(const TPlainImage& source, const uint8_t* background, double angle,
                               const TPlainPercent& percent);

// Nearest-pixel turn without a frame into Nearest(|cos| W + |sin| H) x
// Nearest(|sin| W + |cos| H): each target pixel takes the source pixel under
// its centre, so quarter and half turns move every pixel exactly. 1 bit or
// whole bytes per pixel; for 1 bit, a non-zero background byte sets the
// outside bits.
TPlainImage RotateNearestPlain(const TPlainImage& source, const uint8_t* background, double angle,
                               const TPlainPercent& percent);
