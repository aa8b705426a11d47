// What changed between two presented pictures of a form: the window's
// texture is updated only there. Kept apart from the window code so that the
// rule is checked without a display.
#pragma once

#include <vector>

#include "platform/gdi/canvas/graphics.h"

// Bands of consecutive changed rows, each with the columns its rows changed
// in (left inclusive, right exclusive), top to bottom. Without a previous
// picture, or when the size changed, the whole picture is one band; equal
// pictures give none. Both pictures are 24-bit.
std::vector<TRect> ChangedBands(const TBitmap* before, const TBitmap& after);

// Inverts the pixels of Rect (clipped to the picture): the caret's look.
void InvertRect(TBitmap& picture, const TRect& rect);
