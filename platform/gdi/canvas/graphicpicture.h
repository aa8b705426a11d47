// A graphic as the 24-bit picture thumbnails and display images are made
// from: the graphics' DecodeTo24Bit, and the drawing on white that graphics
// without pixels of their own (icons, metafiles) go through.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/gdi/canvas/graphics.h"
#include "platform/codecs/pixelbudget.h"

// Makes `dest` a white pf24bit bitmap of the graphic's own size and lets
// `draw` paint the graphic on it at (0, 0), the way a bitmap takes a graphic
// it cannot copy pixel by pixel (icons, metafiles): transparent parts stay
// white. Raises EInvalidGraphic "Picture has no pixels" for an empty size
// and for a size past the pixel budget.
void DrawOnWhite(const TGraphic& graphic, TBitmap& dest, const std::function<void(TCanvas&)>& draw,
                 int64_t budget = kMaxImagePixels);

// A metafile is a drawing: its bytes hold no pixels to weigh the size it
// declares against, so a few hundred bytes can ask for any picture. It is
// drawn at most at 2^26 pixels (8192 squared, 192 MiB at 24 bits), a quarter
// of the pixel budget, so that such a file cannot take gigabytes per worker.
inline constexpr int64_t kMaxMetafilePixels = int64_t{1} << 26;
