// Selections on the display control: the ellipse and rectangle gestures,
// the grips of a rectangular selection and their drag, the moving test and
// the scroll at the border of the shown image.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imgeometry.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imagingview_selection_util.h"
#include "platform/sysutils.h"
#include "platform/ui/input.h"

using namespace selection_detail;

namespace {

// Removes the points a running gesture added since the button went down,
// and any break left at the end, so that the gesture can place them anew.
void DropGesturePoints(TImagingView& v) {
  auto& poly = v.SelectionPolygon();
  const size_t keep = static_cast<size_t>(std::max(v.DownPointCount, 0));
  if (poly.Points.size() <= keep) return;
  poly.Points.resize(keep);
  while (!poly.Points.empty() && IsBreak(poly.Points.back())) poly.Points.pop_back();
  RecalcPolygonBox(poly);
}

// Half the fixed selection size in client pixels along one axis.
int32_t FixedHalf(int32_t size, double zoom) { return RoundClamp32(size * (zoom / 100.0L)) / 2; }

bool Alt(TShiftState s) { return (s & ssAlt) != 0; }
bool ShiftHeld(TShiftState s) { return (s & ssShift) != 0; }

TIMGrip MirrorX(TIMGrip g) {
  switch (g) {
    case imTopLeft: return imTopRight;
    case imTopRight: return imTopLeft;
    case imBottomLeft: return imBottomRight;
    case imBottomRight: return imBottomLeft;
    case imLeftSide: return imRightSide;
    case imRightSide: return imLeftSide;
    default: return g;
  }
}

TIMGrip MirrorY(TIMGrip g) {
  switch (g) {
    case imTopRight: return imBottomRight;
    case imBottomRight: return imTopRight;
    case imTopLeft: return imBottomLeft;
    case imBottomLeft: return imTopLeft;
    case imTopSide: return imBottomSide;
    case imBottomSide: return imTopSide;
    default: return g;
  }
}

bool In(TIMGrip g, std::initializer_list<TIMGrip> set) { return std::find(set.begin(), set.end(), g) != set.end(); }

}  // namespace

// ---- Gestures ----

void TImagingView::SelectCircle(int32_t X, int32_t Y, TShiftState Shift) {
  AutoScrollAtBorder();
  TPoint centre = DownPoint, edge{X, Y};
  if (SelectionAspectRatio == 0) {
    centre = TPoint{X, Y};
    edge = TPoint{ClampTo32(int64_t{X} + FixedHalf(SelectionFixedWidth, ZoomX)),
                  ClampTo32(int64_t{Y} + FixedHalf(SelectionFixedHeight, ZoomY))};
  }
  auto& poly = SelectionPolygon();
  if (ShiftHeld(Shift) && EnableMultiSelection) {
    DropGesturePoints(*this);
    AddPolygonBreak(poly);
  } else {
    ClearPolygon(poly);
  }
  const int64_t dx = std::llabs(int64_t{edge.X} - centre.X), dy = std::llabs(int64_t{edge.Y} - centre.Y);
  int64_t rx = dx, ry = dy;
  if ((Alt(Shift) || ForceSquareSelection) && SelectionAspectRatio == -1) {
    rx = ry = std::max(dx, dy);
  } else if (SelectionAspectRatio > 0) {
    rx = std::max(dx, dy);
    ry = RoundClamp32(rx * static_cast<long double>(SelectionAspectRatio));
  }
  const int32_t ex = TruncClamp32(rx * (100.0L / ZoomX)), ey = TruncClamp32(ry * (100.0L / ZoomY));
  const long double twoPi = 2 * std::numbers::pi_v<long double>;
  // Small radii still get a round outline of 50 points; the count is held
  // to what a point array may reasonably hold.
  const int64_t n = std::clamp<int64_t>(TruncClamp32(std::min(ex, ey) * twoPi), 50, int64_t{1} << 20);
  const int32_t cx = ToBitmapX(*this, centre.X), cy = ToBitmapY(*this, centre.Y);
  const int32_t w = IMBitmap->Width(), h = IMBitmap->Height();
  for (int64_t i = 0; i < n; ++i) {
    const long double a = twoPi * i / n;
    const int64_t px = int64_t{cx} + RoundClamp32(std::cos(a) * ex);
    const int64_t py = int64_t{cy} + RoundClamp32(std::sin(a) * ey);
    AddPolygonPoint(poly, static_cast<int32_t>(std::clamp<int64_t>(px, 0, w)),
                    static_cast<int32_t>(std::clamp<int64_t>(py, 0, h)));
  }
  DrawSelection(this, true);
  DoSelectionChanging();
}

void TImagingView::SelectRectDrag(int32_t X, int32_t Y, TShiftState Shift) {
  AutoScrollAtBorder();
  TPoint start = DownPoint, end{X, Y};
  if (SelectionAspectRatio == 0) {
    // The fixed size centred on the mouse; the end is the corner past the
    // last pixel, so the rectangle is exactly the fixed size.
    const int32_t hw = FixedHalf(SelectionFixedWidth, ZoomX), hh = FixedHalf(SelectionFixedHeight, ZoomY);
    start = TPoint{ClampTo32(int64_t{X} - hw), ClampTo32(int64_t{Y} - hh)};
    end = TPoint{ClampTo32(int64_t{X} + hw), ClampTo32(int64_t{Y} + hh)};
  }
  const bool limit = !GetSelectionOptions().contains(imsoSizeable);
  const bool square = Alt(Shift) || ForceSquareSelection;
  if (ShiftHeld(Shift) && EnableMultiSelection) {
    DropGesturePoints(*this);
    SelectRectangle(start.X, start.Y, end.X, end.Y, limit, square, 1);
  } else {
    SelectRectangle(start.X, start.Y, end.X, end.Y, limit, square, 0);
  }
  DoSelectionChanging();
}

// ---- Grips ----

TIMGrip TImagingView::SelectionGripAt(int32_t X, int32_t Y) {
  auto& poly = SelectionPolygon();
  if (!poly.Visible || !poly.Sizeable || !IsRectanglePolygon(poly) || RectDragging) return imNone;
  TIMLayer& layer = *CurrentLayer();
  static constexpr TIMGrip kCorner[4] = {imTopLeft, imTopRight, imBottomRight, imBottomLeft};
  for (int i = 0; i < 4; ++i) {
    const int64_t px = layer.LayerToScreenX(poly.Points[size_t(i)].X);
    const int64_t py = layer.LayerToScreenY(poly.Points[size_t(i)].Y);
    if (std::llabs(X - px) <= SelectionGripSize && std::llabs(Y - py) <= SelectionGripSize) return kCorner[i];
  }
  const int32_t left = layer.LayerToScreenX(poly.X1), right = layer.LayerToScreenX(poly.X2);
  const int32_t top = layer.LayerToScreenY(poly.Y1), bottom = layer.LayerToScreenY(poly.Y2);
  if (PointToSegmentDistance(X, Y, left, top, left, bottom) < 3) return imLeftSide;
  if (PointToSegmentDistance(X, Y, right, top, right, bottom) < 3) return imRightSide;
  if (PointToSegmentDistance(X, Y, left, top, right, top) < 3) return imTopSide;
  if (PointToSegmentDistance(X, Y, left, bottom, right, bottom) < 3) return imBottomSide;
  return imNone;
}

TIMGrip TImagingView::SelectionGripAtShift(int32_t X, int32_t Y, TShiftState Shift) {
  return ShiftHeld(Shift) ? imNone : SelectionGripAt(X, Y);
}

int32_t TImagingView::SelectionMoveAt(int32_t X, int32_t Y, TShiftState Shift) {
  if (ShiftHeld(Shift) || SelectionMask->IsEmpty() || RectDragging || EllipseDragging || PolygonDrawing) return -1;
  if (!SelectionMask->IsPointSelected(ToBitmapX(*this, X), ToBitmapY(*this, Y))) return -1;
  return GetSelectionOptions().contains(imsoMoveable) ? 0 : -1;
}

void TImagingView::FixAspectAtBorder(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2, double C, int32_t W,
                                     int32_t H) {
  if (!std::isfinite(C) || C <= 0) return;
  const long double c = C;
  if (Y2 >= H)
    X2 = RoundClamp32((c * X1 + H - Y1 - 1) / c);
  else if (Y1 < 0)
    X1 = RoundClamp32((c * X2 - Y2) / c);
  else if (X2 >= W)
    Y2 = RoundClamp32(c * (int64_t{W} - X1 - 1) + Y1);
  else if (X1 < 0)
    Y1 = RoundClamp32(Y2 - c * X2);
}

TIMGrip TImagingView::ResizeSelectionByGrip(TIMGrip Grip, int32_t X, int32_t Y, bool KeepAspect) {
  auto& poly = SelectionPolygon();
  if (!IsRectanglePolygon(poly)) return Grip;
  const int32_t W = IMBitmap->Width(), H = IMBitmap->Height();
  int64_t x = ToBitmapX(*this, X), y = ToBitmapY(*this, Y);
  const int64_t X1s = GripStartBox.Left, Y1s = GripStartBox.Top, X2s = GripStartBox.Right, Y2s = GripStartBox.Bottom;
  TIMGrip g = Grip, s = Grip;
  // The width per height the drag keeps; not usable (no aspect step) when
  // the saved box has no width or height or the ratio is not a number.
  long double r = 0;
  bool aspect = false;
  if (KeepAspect && Y2s - Y1s + 1 != 0) {
    r = SelectionAspectRatio > 0 ? 1.0L / SelectionAspectRatio
                                 : static_cast<long double>(X2s - X1s + 1) / static_cast<long double>(Y2s - Y1s + 1);
    aspect = std::isfinite(r) && r > 0;
  }
  if (aspect) {
    // Each correcting walk is held to the bitmap's size: past it the
    // coordinate is clamped at the end anyway.
    const int64_t bound = int64_t{std::max(W, H)} + 2;
    auto near = [](long double v) -> int64_t { return RoundClamp32(v); };
    switch (g) {
      case imTopLeft:
      case imLeftSide: {
        g = imTopLeft;
        auto f = [&] { return near(Y2s + (x - X2s - 1) / r + 1); };
        y = f();
        for (int64_t i = 0; y < 0 && i < bound; ++i) ++x, y = f();
        break;
      }
      case imTopRight: {
        auto f = [&] { return near(Y2s + (X1s - x - 1) / r); };
        y = f();
        for (int64_t i = 0; y < 0 && i < bound; ++i) --x, y = f();
        break;
      }
      case imBottomRight:
      case imRightSide:
        g = imBottomRight;
        y = near(Y1s + (x - X1s + 1) / r - 1);
        break;
      case imBottomLeft: {
        auto f = [&] { return near(Y1s + (X2s - x + 1) / r + 1); };
        y = f();
        for (int64_t i = 0; y > H && i < bound; ++i) ++x, y = f();
        break;
      }
      case imTopSide: {
        g = imTopLeft;
        auto f = [&] { return near(X2s + 1 - r * (Y2s - y + 1)); };
        x = f();
        int64_t i = 0;
        for (; x < 0 && i < bound; ++i) ++y, x = f();
        if (i > 0) --y;
        break;
      }
      case imBottomSide: {
        g = imBottomRight;
        auto f = [&] { return near(X1s - 1 + r * (y - Y1s + 1)); };
        x = f();
        int64_t i = 0;
        for (; x > W && i < bound; ++i) --y, x = f();
        if (i > 0) ++y;
        break;
      }
      default:
        break;
    }
  }
  // The box's right and bottom edges lie past its last pixel.
  if (In(g, {imTopRight, imBottomRight, imRightSide})) ++x;
  if (In(g, {imBottomRight, imBottomLeft, imBottomSide})) ++y;
  int64_t x1 = poly.X1, y1 = poly.Y1, x2 = poly.X2, y2 = poly.Y2;
  if (In(g, {imTopRight, imBottomRight, imRightSide})) x2 = x == x1 ? x + 1 : x;
  if (In(g, {imTopLeft, imBottomLeft, imLeftSide})) x1 = x == x2 ? x - 1 : x;
  if (In(g, {imTopLeft, imTopRight, imTopSide})) y1 = y == y2 ? y - 1 : y;
  if (In(g, {imBottomRight, imBottomLeft, imBottomSide})) y2 = y == y1 ? y + 1 : y;
  if (x2 < x1) s = MirrorX(s);
  if (y2 < y1) s = MirrorY(s);
  ClearPolygon(poly);
  int32_t bx1 = ClampTo32(std::min(x1, x2)), bx2 = ClampTo32(std::max(x1, x2));
  int32_t by1 = ClampTo32(std::min(y1, y2)), by2 = ClampTo32(std::max(y1, y2));
  if (aspect) FixAspectAtBorder(bx1, by1, bx2, by2, static_cast<double>(1.0L / r), W, H);
  bx1 = std::clamp(bx1, 0, W);
  bx2 = std::clamp(bx2, 0, W);
  by1 = std::clamp(by1, 0, H);
  by2 = std::clamp(by2, 0, H);
  if (bx1 > bx2) std::swap(bx1, bx2);
  if (by1 > by2) std::swap(by1, by2);
  AddPolygonPoint(poly, bx1, by1);
  AddPolygonPoint(poly, bx2, by1);
  AddPolygonPoint(poly, bx2, by2);
  AddPolygonPoint(poly, bx1, by2);
  ShowSelection(true);
  return s;
}
