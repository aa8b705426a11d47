// Layer grips and frames of the display control: where the nine grips of a
// layer sit, which one is under the mouse, how they, the layer's frame and
// the grey outside of a layer are drawn over the composed picture, and how
// a grip drag resizes the layer.
#include <algorithm>
#include <array>
#include <cstdint>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imarith.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/display/imlayer.h"
#include "platform/sysutils.h"

namespace {

int32_t Mid(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b) / 2); }

TRect BoxAround(int32_t x, int32_t y, int32_t s) {
  auto c = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return TRect{c(int64_t{x} - s), c(int64_t{y} - s), c(int64_t{x} + s), c(int64_t{y} + s)};
}

// Grips are drawn with a solid copy pen and the grip brush.
void SetGripPen(TIMCanvas& c, TColor penColor, TBrushStyle brushStyle, TColor brushColor) {
  c.Pen().SetStyle(psSolid);
  c.Pen().SetMode(pmCopy);
  c.Pen().SetWidth(1);
  c.Pen().SetColor(penColor);
  c.Brush().SetStyle(brushStyle);
  c.Brush().SetColor(brushColor);
}

// The canvas of a composed picture; nullptr when it cannot have one.
TCanvas* CanvasOf(TIMBitmap& Dest) { return Dest.GetVclCanvas(); }

}  // namespace

void TImagingView::GetLayerGripRects(int32_t Index, std::array<TRect, 9>& Rects) {
  Rects.fill(TRect{});
  if (Index < 0 || Index >= GetLayerCount()) return;
  TIMLayer& layer = *Layers[size_t(Index)];
  const int32_t s = LayerGripSize;
  std::array<TPoint, 8> at;
  if (layer.Angle != 0) {
    const auto& p = layer.FramePoints;
    at = {p[0], p[1], p[2], p[3],
          TPoint{Mid(p[0].X, p[3].X), Mid(p[0].Y, p[3].Y)}, TPoint{Mid(p[1].X, p[2].X), Mid(p[1].Y, p[2].Y)},
          TPoint{Mid(p[0].X, p[1].X), Mid(p[0].Y, p[1].Y)}, TPoint{Mid(p[2].X, p[3].X), Mid(p[2].Y, p[3].Y)}};
  } else {
    const TRect& r = layer.ClientRect;
    const int32_t mx = Mid(r.Left, r.Right), my = Mid(r.Top, r.Bottom);
    at = {TPoint{r.Left, r.Top},  TPoint{r.Right, r.Top}, TPoint{r.Right, r.Bottom}, TPoint{r.Left, r.Bottom},
          TPoint{r.Left, my},     TPoint{r.Right, my},    TPoint{mx, r.Top},          TPoint{mx, r.Bottom}};
  }
  for (size_t i = 0; i < at.size(); ++i) Rects[i] = BoxAround(at[i].X, at[i].Y, s);
  // The rotation centre lies on the layer's own pixels; rotating about it
  // leaves it where the unrotated layer has it.
  const int32_t bw = layer.Bitmap ? layer.Bitmap->Width() : 0, bh = layer.Bitmap ? layer.Bitmap->Height() : 0;
  const int32_t px = TruncClamp32(static_cast<long double>(bw) * layer.PivotX);
  const int32_t py = TruncClamp32(static_cast<long double>(bh) * layer.PivotY);
  Rects[8] = BoxAround(layer.LayerToScreenX(px), layer.LayerToScreenY(py), s);
}

TIMGrip TImagingView::LayerGripAt(int32_t X, int32_t Y) {
  if (LayersCurrent < 0 || LayersCurrent >= GetLayerCount()) return imNone;
  std::array<TRect, 9> boxes;
  GetLayerGripRects(LayersCurrent, boxes);
  for (size_t i = 0; i < boxes.size(); ++i) {
    const TRect& b = boxes[i];
    if (X >= b.Left && X <= b.Right && Y >= b.Top && Y <= b.Bottom) return static_cast<TIMGrip>(i + 1);
  }
  return imNone;
}

void TImagingView::DrawLayerGrips(TIMBitmap& Dest, int32_t Index) {
  std::array<TRect, 9> boxes;
  GetLayerGripRects(Index, boxes);
  if (OnDrawLayerGrip) {
    if (TBitmap* b = Dest.GetVclBitmap())
      for (int32_t grip = 0; grip < 9; ++grip) OnDrawLayerGrip(this, *b, Index, grip, boxes[size_t(grip)]);
    return;
  }
  TCanvas* canvas = CanvasOf(Dest);
  if (canvas == nullptr) return;
  TIMCanvas c(*canvas, false, false);
  SetGripPen(c, LayerGripPenColor, LayerGripBrushStyle, LayerGripBrushColor);
  for (size_t i = 0; i < 8; ++i) {
    if (LayerGripShape == 0)
      c.Rectangle(boxes[i]);
    else
      c.Ellipse(boxes[i]);
  }
}

void TImagingView::DrawRotationGrip(TIMBitmap& Dest, int32_t Index) {
  std::array<TRect, 9> boxes;
  GetLayerGripRects(Index, boxes);
  TCanvas* canvas = CanvasOf(Dest);
  if (canvas == nullptr) return;
  TIMCanvas c(*canvas, false, false);
  SetGripPen(c, LayerGripPenColor, LayerGripBrushStyle, LayerGripBrushColor);
  c.Ellipse(boxes[8]);
}

// The frame is inverted, so drawing it twice gives the picture back.
void TImagingView::DrawLayerBox(TIMBitmap& Dest, int32_t Index) {
  if (Index < 0 || Index >= GetLayerCount()) return;
  if (OnDrawLayerBox) {
    if (TBitmap* b = Dest.GetVclBitmap()) OnDrawLayerBox(this, *b, Index);
    return;
  }
  TCanvas* canvas = CanvasOf(Dest);
  if (canvas == nullptr) return;
  TIMLayer& layer = *Layers[size_t(Index)];
  TIMCanvas c(*canvas, false, false);
  c.Pen().SetStyle(psDot);
  c.Pen().SetMode(pmNot);
  c.Pen().SetWidth(1);
  c.Brush().SetStyle(bsClear);
  if (layer.Angle != 0)
    c.Polygon(layer.FramePoints);
  else
    c.Rectangle(layer.ClientRect);
}

// A checker of grey over everything outside the layer: pixels whose row and
// column are both even or both odd.
void TImagingView::GreyOutsideLayer(TIMBitmap& Dest, int32_t Index) {
  if (Index < 0 || Index >= GetLayerCount() || Dest.CurrentPixelFormat() != im24RGB) return;
  const TRect r = Layers[size_t(Index)]->ClientRect;
  const int32_t w = Dest.Width(), h = Dest.Height();
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = Dest.RowPointer(y);
    if (row == nullptr) continue;
    const bool rowInside = y >= r.Top && y < r.Bottom;
    for (int32_t x = y & 1; x < w; x += 2) {
      if (rowInside && x >= r.Left && x < r.Right) continue;
      uint8_t* p = row + size_t(x) * 3;
      p[0] = p[1] = p[2] = 97;
    }
  }
}

// The size override is written for the sides the grip moves, each at least
// 1; an offset follows the mouse only while the side it moves is longer
// than 1, so a grip dragged over the opposite side leaves a layer 1 pixel
// wide (high) where it was.
void TImagingView::ResizeLayerByGrip(int32_t X, int32_t Y, bool KeepAspect) {
  TIMLayer* layer = CurrentLayer();
  if (layer == nullptr) return;
  TIMGrip grip = LayerGripDragging;
  const TRect r0 = LayerRectAtDown;
  const int64_t w0 = int64_t{r0.Right} - r0.Left, h0 = int64_t{r0.Bottom} - r0.Top;
  // A layer not drawn at the start (below MinLayerSize) has no rectangle to
  // take a ratio from: the drag then goes on without one.
  if (KeepAspect && w0 != 0 && h0 != 0) {
    const long double ratio = static_cast<long double>(h0) / static_cast<long double>(w0);
    switch (grip) {
      case imTopRight:
        Y = ClampTo32(r0.Top + Round((static_cast<long double>(r0.Right) - X) * ratio));
        break;
      case imBottomLeft:
      case imLeftSide:
        Y = ClampTo32(r0.Bottom - Round((static_cast<long double>(X) - r0.Left) * ratio));
        grip = imBottomLeft;
        break;
      case imTopLeft:
      case imBottomRight:
        Y = ClampTo32(r0.Top + Round((static_cast<long double>(X) - r0.Left) * ratio));
        break;
      case imRightSide:
        Y = ClampTo32(r0.Top + Round((static_cast<long double>(X) - r0.Left) * ratio));
        grip = imBottomRight;
        break;
      case imTopSide:
        X = ClampTo32(r0.Left + Round((static_cast<long double>(Y) - r0.Top) / ratio));
        grip = imTopLeft;
        break;
      case imBottomSide:
        X = ClampTo32(r0.Left + Round((static_cast<long double>(Y) - r0.Top) / ratio));
        grip = imBottomRight;
        break;
      default: break;
    }
  }
  const int64_t w = layer->GetWidth(), h = layer->GetHeight();
  const int64_t f = ScreenToImageX(X), g = ScreenToImageY(Y);
  const int64_t hx = ScreenToImageX(PrevRawMousePos.X), hy = ScreenToImageY(PrevRawMousePos.Y);
  const int64_t ox = layer->OffsetX, oy = layer->OffsetY;
  auto setWidth = [&](int64_t v) { layer->Width = static_cast<int32_t>(std::clamp<int64_t>(v, 1, INT32_MAX)); };
  auto setHeight = [&](int64_t v) { layer->Height = static_cast<int32_t>(std::clamp<int64_t>(v, 1, INT32_MAX)); };
  const int64_t startLeft = ScreenToImageX(r0.Left), startTop = ScreenToImageY(r0.Top);
  switch (grip) {
    case imTopLeft:
      setWidth(ox + w - f), setHeight(oy + h - g);
      if (layer->Width > 1) layer->OffsetX = ClampTo32(f);
      if (layer->Height > 1) layer->OffsetY = ClampTo32(g);
      break;
    case imTopRight:
      setWidth(f - ox), setHeight(oy + h - g);
      if (layer->Height > 1) layer->OffsetY = ClampTo32(g);
      break;
    case imBottomRight: setWidth(f - startLeft), setHeight(g - startTop); break;
    case imBottomLeft:
      setWidth(ox + w - f), setHeight(g - startTop);
      if (layer->Width > 1) layer->OffsetX = ClampTo32(f);
      break;
    case imLeftSide:
      setWidth(w + hx - f);
      if (layer->Width > 1) layer->OffsetX = ClampTo32(ox + f - hx);
      break;
    case imRightSide: setWidth(f - startLeft); break;
    case imTopSide:
      setHeight(oy + h - g);
      if (layer->Height > 1) layer->OffsetY = ClampTo32(g);
      break;
    case imBottomSide: setHeight(h + g - hy); break;
    default: break;
  }
}
