// Small helpers the selection files of the display control share: point
// growth, breaks, coordinate conversion and the drag test.
#pragma once

#include <algorithm>
#include <cstdint>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/mask/immask.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"

namespace selection_detail {

// Point arrays grow by this many entries at a time.
inline constexpr size_t kPointBlock = 64;

inline bool IsBreak(const TPoint& p) { return p.X == SelectionBreak && p.Y == SelectionBreak; }

inline void AppendPoint(TIMSelectionPolygon& poly, TPoint p) {
  auto& pts = poly.Points;
  if (pts.size() == pts.capacity()) pts.reserve((pts.size() / kPointBlock + 1) * kPointBlock);
  pts.push_back(p);
}

// The box of the points that are not breaks (all 0 when there is none).
inline void RecalcPolygonBox(TIMSelectionPolygon& poly) {
  bool first = true;
  for (const TPoint& p : poly.Points) {
    if (IsBreak(p)) continue;
    if (first) {
      poly.X1 = poly.X2 = p.X;
      poly.Y1 = poly.Y2 = p.Y;
      first = false;
    } else {
      poly.X1 = std::min(poly.X1, p.X);
      poly.X2 = std::max(poly.X2, p.X);
      poly.Y1 = std::min(poly.Y1, p.Y);
      poly.Y2 = std::max(poly.Y2, p.Y);
    }
  }
  if (first) poly.X1 = poly.Y1 = poly.X2 = poly.Y2 = 0;
}

// X, Y of the selection operations in current-layer bitmap coordinates.
inline int32_t ToBitmapX(TImagingView& v, int32_t X) {
  return v.SelectionBase == imsbClientArea ? v.CurrentLayer()->ScreenToLayerX(X) : X;
}
inline int32_t ToBitmapY(TImagingView& v, int32_t Y) {
  return v.SelectionBase == imsbClientArea ? v.CurrentLayer()->ScreenToLayerY(Y) : Y;
}

// The mask always covers the current bitmap.
inline void EnsureMaskSize(TImagingView& v) {
  const int32_t w = v.IMBitmap->Width(), h = v.IMBitmap->Height();
  if (v.SelectionMask->Width != w || v.SelectionMask->Height != h || v.SelectionMask->Bits() == nullptr)
    v.SelectionMask->AllocateMask(w, h, v.SelectionMaskDepth);
}

// A rectangle, ellipse, polygon or grip drag or a move is going on.
inline bool AnySelectionDrag(const TImagingView& v) {
  return v.RectDragging || v.EllipseDragging || v.PolygonDrawing || v.GripDragging != imNone ||
         v.SelectionMoving >= 0 || v.SelectionMaskMoving;
}

// Moves the rectangle back inside W x H keeping its size.
inline void LimitRectToImage(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2, int32_t W, int32_t H) {
  auto limit = [](int32_t& a, int32_t& b, int32_t size) {
    const int32_t lo = std::min(a, b);
    const int32_t hi = std::max(a, b);
    int64_t shift = 0;
    if (lo < 0)
      shift = -int64_t{lo};
    else if (hi >= size)
      shift = int64_t{size} - 1 - hi;
    a = ClampTo32(a + shift);
    b = ClampTo32(b + shift);
  };
  limit(X1, X2, W);
  limit(Y1, Y2, H);
}

}  // namespace selection_detail

namespace selection_detail {

// Draws one outline pixel as a 1 x 1 bitmap of `color` would be painted at
// (x, y); while the fast path is on (the default) a copy-mode canvas gets
// the pixel stored directly.
extern bool AntsPixelFastPath;
void DrawAntsPixel(TCanvas& canvas, TBitmap& pixel, int32_t x, int32_t y, TColor color);

}  // namespace selection_detail
