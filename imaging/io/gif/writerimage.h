// The working images of the GIF, PCX, PNG, Targa and TIFF writers: the image to
// write in the one format the writer's layout takes, made only when the
// caller's image is in another.
#pragma once

#include <memory>

#include "imaging/model/bitmap/imbitmap.h"

// Source itself when it is im1g; else an image of exactly two colours as
// im1g with the darker one as 0 (the two colours in Color0 and Color1);
// else Source converted to im1g (Color0, Color1 black and white). A new
// image goes to Owned.
TIMBitmap* OneBitWorkImage(TIMBitmap& Source, std::unique_ptr<TIMBitmap>& Owned, TIMRGB& Color0, TIMRGB& Color1);

// Source itself when it is in Format, else a copy converted to it (in
// Owned).
TIMBitmap* WorkImageIn(TIMBitmap& Source, TIMPixelFormatKind Format, std::unique_ptr<TIMBitmap>& Owned);

// A copy of Source in Format with a copy of its alpha channel; Source keeps
// its own (a saved image is not changed by the save).
std::unique_ptr<TIMBitmap> ConvertedCopy(TIMBitmap& Source, TIMPixelFormatKind Format);
