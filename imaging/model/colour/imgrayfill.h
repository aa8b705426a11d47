// The workers of the processing component's gray conversion and fill:
// columns X1 .. min(X2, width) - 1 and rows Y1 .. min(Y2, height) - 1 of a
// bitmap.
#pragma once

#include <cstdint>

#include "imaging/model/core/imdefs.h"

class TIMBitmap;

// im24RGB: each pixel's three bytes become its gray (21, 71, 8 weights);
// other formats are left alone. OnProgress after each row y:
// Trunc((y - Y1 + 1) x 100 / (last row - Y1 + 0.5)).
void GrayAreaRect(TIMBitmap& Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                  const TIMProgressEvent& OnProgress, TObject* Sender);

// im24RGB: every pixel gets Color (progress as GrayAreaRect); im1g: every
// bit is set when Color's red byte is not 0, else cleared, the bytes at the
// rectangle's ends keeping their outside bits (no progress); other formats
// are left alone.
void FillAreaRect(TIMBitmap& Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, const TIMRGB& Color,
                  const TIMProgressEvent& OnProgress, TObject* Sender);
