// Fast sharpening of 24-bit bitmaps whose rows stay in place: the window
// sums come from running column sums and row prefix sums instead of a walk
// over every window, and bands of rows run on the worker pool. The integer
// arithmetic gives the reference sharpening's bytes.
#pragma once

#include <cstdint>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/implainimage.h"

// SharpenRect's work on an im24RGB bitmap in memory or in a TBitmap, with
// the same progress values in the same order on the calling thread. False,
// with nothing done, for other bitmaps.
bool SharpenRectFast(TIMBitmap& bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t intensity,
                     int32_t neighbourhood, const TPlainPercent& percent);
