// Colour-count reduction of 24-bit images through TIMQuantizer, and the
// small colour and comparison routines the format writers use: two-colour
// detection, nearest palette entry, byte and bit inversion, and a
// pixel-exact comparison of two images.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/model/core/imdefs.h"

class TIMBitmap;

// Replaces every pixel of an im24RGB Bitmap (other formats: nothing) by its
// entry in an NColors palette built by TIMQuantizer. The palette goes into
// Palette when given (room for NColors entries), else into a temporary
// block. OnProgress after each row: trunc(100 / (Height + 0.5) x rows done).
void QuantizeToColors(TIMBitmap& Bitmap, int32_t NColors, TIMRGB* Palette, TObject* Sender,
                      const TIMProgressEvent& OnProgress);

// When Source holds exactly two colours, a new im1g image of its size whose
// bit 0 marks the darker colour (Color0) and bit 1 the lighter (Color1);
// null for one colour, three or more, or an empty image. Colour order with
// equal grays (each gray divided by 100 and rounded): first met is Color0.
std::unique_ptr<TIMBitmap> TwoColorBitmap(TIMBitmap& Source, TIMRGB& Color0, TIMRGB& Color1);

// The first of the Count entries nearest to Color (packed red x 65536 +
// green x 256 + blue) by the sum of channel differences; 0 when Count is 0.
int32_t NearestPaletteIndex(const TIMRGB* Palette, int32_t Count, int32_t Color);

// Complements Count bytes in place (nothing for Count <= 0).
void InvertBytes(void* Buffer, int64_t Count);

// Complements every byte of every row, alignment bytes included (so the
// bits past the width are inverted too).
void InvertBitmapBits(TIMBitmap& Bitmap);

// Same width, height, pixel format, row length and presence of an alpha
// channel, and every row (alignment bytes included) and alpha row equal.
bool SameBitmaps(TIMBitmap& A, TIMBitmap& B);
