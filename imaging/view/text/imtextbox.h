// Framed text boxes drawn straight onto a canvas: the viewer's box beside
// the cursor (with a copy of what it covers, so that it can be taken away
// again) and the half-transparent hint box of interactive tools.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/canvas/graphics.h"

// The canvas takes Font and Brush. The box is w = text width + 12 by h =
// text height + 12; X and Y are raised to 0, then lowered to CanvasWidth -
// w - 1 and CanvasHeight - h - 1 (so a canvas smaller than the box gives a
// negative position), and handed back. Backup becomes a pf24bit w x h copy
// of the canvas area (X, Y, X + w, Y + h), black where that area leaves the
// canvas. The box proper, (X + 6, Y + 6) to (X + w, Y + h) exclusive, is
// filled with the brush and framed by DrawFrame3D from (X + 6, Y + 6) to
// (X + w - 1, Y + h - 1) in the two colours. Text is drawn at (X + 9, Y + 9)
// over the brush. The canvas keeps the font, brush and pen the call set.
void DrawFramedTextBox(TCanvas& Canvas, int32_t& X, int32_t& Y, const std::string& Text, const TFont& Font,
                       const TBrush& Brush, TBitmap& Backup, int32_t CanvasWidth, int32_t CanvasHeight,
                       TColor TopLeftColor, TColor BottomRightColor);

// The canvas font becomes Arial, 9 points, black. The box is as wide as the
// wider of Text and SizeText plus 12 and as high as Text plus 12; X and Y
// are raised to 0 (and handed back) but not limited on the right or bottom.
// The box is blended half and half (alpha 128) with the colour $60FFFF,
// framed as in DrawFramedTextBox with white (left and top) and $808080
// (right and bottom), and Text is drawn at (X + 9, Y + 9) with a clear
// brush. SizeText only sizes the box. The canvas keeps the font; its pen
// and brush are left as they were.
void DrawHintBox(TCanvas& Canvas, int32_t& X, int32_t& Y, const std::string& Text, const std::string& SizeText);
