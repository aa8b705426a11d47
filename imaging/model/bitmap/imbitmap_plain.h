// Moving pixels between a TIMBitmap (any storage location) and a plain
// in-memory raster, for the engines that need the whole image at hand.
#pragma once

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/implainimage.h"
#include "imaging/model/core/imdefs.h"

// The bitmap's rows as a plain raster of the same depth; an empty bitmap
// gives an empty raster. Rows are only read (temporary-file rows are not
// written back).
TPlainImage BitmapToPlain(TIMBitmap& bitmap);

// Reallocates the bitmap at the raster's size in `format` (a wrapped TBitmap
// is resized in place) and writes every row. With `palette`, its 256 entries
// become the palette of an im8p result. False, with the bitmap left as the
// failed allocation left it, when the pixels cannot be had.
bool PlainToBitmap(const TPlainImage& plain, TIMBitmap& bitmap, TIMPixelFormatKind format,
                   const TIMRGB* palette = nullptr);

// A new alpha channel for `image` from an 8-bit raster of the image's size,
// replacing any alpha channel it had; AllSet tells whether all is opaque.
void AttachPlainAlpha(TIMBitmap& image, const TPlainImage& alpha);

// The 256 palette entries of an im8p bitmap (empty for other formats).
std::vector<TIMRGB> SavePalette(TIMBitmap& bitmap);

// A component's progress event as the plain engines report to it: nothing
// when the event is not set, else each percentage goes to it with Sender.
inline TPlainPercent PlainPercent(const TIMProgressEvent& OnProgress, TObject* Sender) {
  if (!OnProgress) return nullptr;
  return [&OnProgress, Sender](int32_t v) { OnProgress(Sender, v); };
}
