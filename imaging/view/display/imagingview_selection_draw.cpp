// Selections on the display control: the marching ants (the mask outline,
// or the polygon outline pixel by pixel), the grips, the selection timer
// and the rubber line of a polygon being drawn.
#include <algorithm>

#include "imaging/model/core/imarith.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imagingview_selection_util.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "platform/clock.h"
#include "platform/gdi/canvas/linestep.h"
#include "platform/sysutils.h"
#include "platform/ui/timers.h"

using namespace selection_detail;

bool selection_detail::AntsPixelFastPath = true;

void selection_detail::DrawAntsPixel(TCanvas& canvas, TBitmap& pixel, int32_t x, int32_t y, TColor color) {
  // Painting a 1 x 1 bitmap in copy mode stores its one colour at (x, y)
  // where the clip allows: do just that instead of a blit.
  if (AntsPixelFastPath && canvas.CopyMode == cmSrcCopy) {
    canvas.SetPixels(x, y, color);
    return;
  }
  pixel.SetPixelColor(0, 0, color);
  canvas.Draw(x, y, pixel);
}

namespace {

bool ClipEmpty(const TCanvas& canvas) {
  const TRect r = canvas.ClipRect();
  return r.Right <= r.Left || r.Bottom <= r.Top;
}

// One dash step: colour 1 for counters 0..3, colour 2 for 4..7 (and for a
// counter past 7, which then restarts the pattern).
TColor NextDashColor(TIMSelectionPolygon& rec) {
  const TColor c = rec.DashCounter <= 3 ? rec.Color1 : rec.Color2;
  rec.DashCounter = rec.DashCounter >= 7 ? 0 : rec.DashCounter + 1;
  return c;
}

void DrawGrips(TImagingView& v, TCanvas& canvas, const TIMSelectionPolygon& rec) {
  TIMLayer& layer = *v.CurrentLayer();
  TIMCanvas c(canvas, false, false);
  c.Pen().SetStyle(psSolid);
  c.Pen().SetMode(pmCopy);
  c.Pen().SetWidth(1);
  c.Pen().SetColor(v.SelectionGripPenColor);
  c.Brush().SetStyle(v.SelectionGripBrushStyle);
  c.Brush().SetColor(v.SelectionGripBrushColor);
  const int32_t s = v.SelectionGripSize;
  auto grip = [&](int64_t x, int64_t y) {
    c.Ellipse(ClampTo32(x - s), ClampTo32(y - s), ClampTo32(x + s), ClampTo32(y + s));
  };
  int64_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
  for (const TPoint& p : rec.Points) {
    const int64_t x = layer.LayerToScreenX(p.X), y = layer.LayerToScreenY(p.Y);
    grip(x, y);
    l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
  }
  if (v.SelectionMidGrips) {
    const int64_t mx = (l + r) / 2, my = (t + b) / 2;
    grip(mx, t);
    grip(r, my);
    grip(mx, b);
    grip(l, my);
  }
}

// The outline of a record pixel by pixel in the dash pattern.
void DrawOutline(TImagingView& v, TCanvas& canvas, TIMSelectionPolygon& rec, int32_t index) {
  if (rec.Points.empty()) return;
  TIMLayer& layer = *v.CurrentLayer();
  TBitmap& pixel = *v.PixelBitmap;
  const bool own = index == 0;
  rec.DashCounter = rec.Phase;
  auto edge = [&](TPoint a, TPoint b, int32_t point) {
    LineDDA(a.X, a.Y, b.X, b.Y,
            [&](int32_t x, int32_t y) { DrawAntsPixel(canvas, pixel, x, y, NextDashColor(rec)); });
    if (v.OnDrawPolygon) v.OnDrawPolygon(&v, index, point, canvas, b.X, b.Y);
  };
  auto client = [&](TPoint p) { return TPoint{layer.LayerToScreenX(p.X), layer.LayerToScreenY(p.Y)}; };
  if (TImagingView::IsRectanglePolygon(rec)) {
    const TPoint a = client(rec.Points[0]);
    TPoint c = client(rec.Points[2]);
    c.X -= 1;
    c.Y -= 1;
    const TPoint corners[4] = {a, TPoint{c.X, a.Y}, c, TPoint{a.X, c.Y}};
    for (int32_t e = 0; e < 4; ++e) {
      if (own) rec.DashCounter = 0;
      edge(corners[e], corners[(e + 1) % 4], e);
    }
    return;
  }
  // Polygons run between breaks; each is closed back to its first point
  // except the last one while it is still being drawn.
  const auto& pts = rec.Points;
  const bool open = own && v.PolygonDrawing;
  size_t i = 0;
  while (i < pts.size()) {
    if (IsBreak(pts[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < pts.size() && !IsBreak(pts[end])) ++end;
    const TPoint start = client(pts[i]);
    TPoint last = start;
    for (size_t k = i + 1; k < end; ++k) {
      const TPoint p = client(pts[k]);
      edge(last, p, static_cast<int32_t>(k));
      last = p;
    }
    if (!(open && end == pts.size())) edge(last, start, static_cast<int32_t>(end - 1));
    i = end;
  }
}

}  // namespace

void TImagingView::DrawSelection(TObject* Sender, bool Animate) {
  if (!HasParentWindow() || !EnableSelectionDrawing) return;
  const bool tick = Sender != nullptr && Sender == SelectionTimer.get();
  const bool drag = RectDragging || EllipseDragging || PolygonDrawing || GripDragging != imNone || SelectionMoving >= 0;
  TCanvas& canvas = Canvas();
  bool animated = false;
  for (size_t i = 0; i < SelectionPolygons.size(); ++i) {
    TIMSelectionPolygon& rec = *SelectionPolygons[i];
    if (!rec.Visible) continue;
    animated = animated || rec.Animated;
    if (rec.Animated && tick && !drag) {
      rec.Phase = rec.Phase >= 9 ? 0 : rec.Phase + 1;
      ++AntsPhase;
    }
    if (ClipEmpty(canvas) || UpdateLockCount > 0 || (canvas.LockCount() > 0 && Animate) ||
        AutoScrolling)
      continue;
    if (rec.Sizeable && IsRectanglePolygon(rec) && !RectDragging && SelectionMoving < 0) DrawGrips(*this, canvas, rec);
    if (i == 0 && !SelectionMask->IsEmpty() && !AnySelectionDrag(*this)) {
      // Drawing waits while the view has just scrolled or zoomed.
      if (DelaySelectionDisplay && DelayDisplayCountdown > 0) continue;
      const uint32_t start = GetTickCount();
      DrawSelectionEdges(canvas);
      const uint32_t elapsed = GetTickCount() - start;
      // A large outline slows the ants down instead of flooding the queue.
      if (AntsIntervalFactor < 0 && SelectionTimer)
        SelectionTimer->SetInterval(static_cast<uint32_t>(
            std::max<int64_t>(210, Trunc(int64_t{elapsed} * 100.0L / -static_cast<long double>(AntsIntervalFactor)))));
      continue;
    }
    DrawOutline(*this, canvas, rec, static_cast<int32_t>(i));
  }
  if (SelectionTimer) SelectionTimer->SetEnabled(DelayZoomCountdown > 0 || DelayDisplayCountdown > 0 || animated);
  if (DelayZoomCountdown > 0 && --DelayZoomCountdown == 0) Update();  // the zoom filter is applied now
  if (DelayDisplayCountdown > 0) --DelayDisplayCountdown;
}

void TImagingView::DrawSelectionEdges(TCanvas& Canvas) {
  const auto& d = CurrentLayer()->DrawnRect;
  SelectionMask->DrawEdges(Canvas, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], AntsPhase, SelectionColor,
                           SelectionColor2);
}

void TImagingView::SelectionTimerTick(TObject* Sender) { DrawSelection(Sender, true); }

void TImagingView::DrawRubberLine() {
  if (!PolygonDrawing || LassoDrawing || !HasParentWindow()) return;
  const auto& pts = SelectionPolygon().Points;
  if (pts.empty() || IsBreak(pts.back())) return;
  TCanvas& canvas = Canvas();
  const TPen saved = canvas.Pen;
  canvas.Pen.Mode = pmNot;
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psSolid;
  canvas.MoveTo(LastMousePos.X, LastMousePos.Y);
  canvas.LineTo(CurrentLayer()->LayerToScreenX(pts.back().X), CurrentLayer()->LayerToScreenY(pts.back().Y));
  canvas.Pen = saved;
}
