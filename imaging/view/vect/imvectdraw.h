// What drawing one vector object shares with its kind drawers, and the
// drawing helpers that work on plain bitmaps.
#pragma once

#include <cstdint>
#include <limits>

#include "imaging/model/core/imgeometry.h"
#include "platform/gdi/canvas/graphics.h"

class TIMBitmap;
class TIMCanvas;
struct TIMVItemRecord;

// One object being drawn: the canvas over the destination, the client
// corners (x2', y2' are those of X2 + 1, Y2 + 1) and the zoom, all at the
// drawing scale S (1, or 2 in the supersampled one-pass mode).
struct TIMVDrawContext {
  TIMCanvas* Canvas = nullptr;
  TBitmap* Dest = nullptr;
  TIMBitmap* WorkBitmap = nullptr;  // nullptr: drawn straight onto Dest
  bool DrawingAlpha = false;        // drawing the work bitmap's alpha plane
  bool ViewFlag = true;             // coordinates go through the view
  int32_t S = 1;
  double ZX = 1.0, ZY = 1.0;        // zoom / 100, times S
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int32_t X2p = 0, Y2p = 0;
  int32_t PenWidth = 1;             // the drawn (scaled) pen width
};

// The record's brush on the canvas of C, as the kinds draw with it. A
// brush the drawing interface cannot make fills nothing: the object's
// outline and the other objects are drawn all the same.
void SetObjectBrush(TIMVDrawContext& C, const TIMVItemRecord& R);

// Style bytes of a record may be any byte (a program sets them): one the
// canvas does not know is drawn solid rather than handed to a brush or pen
// maker that would refuse it.
inline TBrushStyle BrushStyleOf(uint8_t Style) {
  return Style <= bsDiagCross ? static_cast<TBrushStyle>(Style) : bsSolid;
}
inline TPenStyle PenStyleOf(uint8_t Style) {
  return Style <= psInsideFrame ? static_cast<TPenStyle>(Style) : psSolid;
}

// AND-s the box (clamped to the bitmap, ordered) with Color: pf8bit bytes
// take the red component, pf24bit pixels AND their blue, green and red.
// Other pixel formats are left alone.
void AndFillRect(TBitmap& Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor Color);
// A frame Width pixels wide in Color inside the box (X1, Y1)-(X2, Y2)
// (inclusive, ordered): each ring sets its top and bottom rows and its left
// and right columns, clamped to the bitmap; where Alpha is given (the work
// bitmap's alpha plane, same size) those pixels become opaque there.
void DrawBitmapBorder(TBitmap& Bitmap, TBitmap* Alpha, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Width,
                      TColor Color);

// DrawnBounds before anything is drawn: every drawn point makes it smaller
// on the left and top and larger on the right and bottom, so a box still
// inverted after drawing means that nothing was drawn.
inline constexpr TRect kNothingDrawn{2000000000, 2000000000, -2000000000, -2000000000};
inline bool DrewSomething(const TRect& Bounds) {
  return Bounds.Left <= Bounds.Right && Bounds.Top <= Bounds.Bottom;
}

// The next client coordinate, held at the largest.
inline int32_t NextCoordinate(int32_t v) { return v == std::numeric_limits<int32_t>::max() ? v : v + 1; }

// The object's client corners into the drawn bounds.
inline void ExtendByBox(TRect& Bounds, const TIMVDrawContext& C) {
  ExtendRectToPoint(Bounds, C.X1, C.Y1);
  ExtendRectToPoint(Bounds, C.X2, C.Y2);
}
