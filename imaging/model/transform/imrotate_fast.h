// Fast exact quarter and half turns of bitmaps whose rows stay in place:
// the pixels are copied aside once and written into the new storage in
// square tiles, bands of target rows spread over the worker pool. The result
// is the reference turn's, byte for byte.
#pragma once

#include <cstdint>

#include "imaging/model/bitmap/imbitmap.h"

// Turns `bitmap` by `turns` quarter turns counter-clockwise (1, 2 or 3) as
// the reference does: AllocateImage at the new size in the same format
// (palette kept, AllSet cleared), Dest(x, y) = Source(W - 1 - y, x) for one
// turn, Source(y, H - 1 - x) for three, both axes reversed for two. False,
// with the bitmap untouched, when the bitmap is not in memory or a TBitmap or
// its pixels are not 1, 2, 3, 4 or 6 whole bytes.
bool TurnBitmapFast(TIMBitmap& bitmap, int turns);
