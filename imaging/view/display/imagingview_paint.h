// What the display control's painting shares beyond the class: the
// background styles with the wallpaper (also used for the transition
// engine's background), the gradient module, and the choice of how the back
// buffer reaches the window.
#pragma once

#include <cstdint>

#include "imaging/view/display/imagingview.h"
#include "platform/gdi/canvas/graphics.h"

class TIMBitmap;

// How the back buffer is copied to the window.
enum class ViewUnitCopy : int32_t { DrawDib = 0, BitBlt = 1, StretchBlt = 2 };
// DrawDib when asked for or on a palette screen (not remote); BitBlt on
// true-colour screens and remote desktops; StretchBlt at scale 1 (HALFTONE)
// on 15- and 16-bit screens.
ViewUnitCopy ChooseCopyPath(bool UseDrawDib, int32_t ScreenBitsPerPixel, bool Remote);

// Paints one background style over the area (Left, Top, Width, Height),
// then the wallpaper. The image rectangle (ImageLeft .. ImageBottom) is
// where the picture lies, for the styles that frame or shade it. Bitmap,
// when given, is the canvas's pf24bit bitmap (the chessboard is then
// written directly and the soft shadow can be drawn). Hatched styles paint
// only their lines: the pixels between keep what the area held.
void PaintViewBackground(uint32_t ComponentState, TCanvas& Canvas, TBitmap* Bitmap, TIMWallPaperStyle WallPaperStyle,
                         const TPicture& WallPaper, TColor GradientEndColor, TBrushStyle ChessboardBrushStyle,
                         int32_t ChessboardSize, int32_t ImageLeft, int32_t ImageTop, int32_t ImageRight,
                         int32_t ImageBottom, int32_t AreaHeight, int32_t AreaWidth, int32_t AreaTop, int32_t AreaLeft,
                         TColor Background, TIMBackgroundStyle BackgroundStyle);

// Squares of Size over the area in Background and its inverse. With a
// pf24bit bitmap and a solid brush style the pixels are written directly
// (top-left square Background); otherwise through the canvas brush, clipped
// to the area (top-left square the inverse).
void PaintChessboard(TCanvas& Canvas, TBitmap* Bitmap, TBrushStyle BrushStyle, int32_t Size, int32_t X, int32_t Y,
                     int32_t W, int32_t H, TColor Background);

// Loads the gradient module and finds its entry once; false when either is
// missing.
bool LoadGradientFill();
// Lets the gradient module go again (the unit's shutdown).
void ReleaseGradientFill();
// One gradient call over Rect from Color1 (left or top) to Color2; false
// when the gradient module cannot be had.
bool FillGradientRect(const TRect& Rect, HDC DC, TColor Color1, bool Vertical, TColor Color2);
