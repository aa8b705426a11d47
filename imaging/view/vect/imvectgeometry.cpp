// Hit tests and geometry of the vector objects: the distance helpers the
// kinds measure with, the nearest object, grips, rubber-band selection,
// moving and resizing. Distances are in bitmap pixels; 2147483647.0 stands
// for "no object". Each kind's own distance is in its imvectkind_ file.
#include <algorithm>
#include <cmath>

#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imgeometry.h"
#include "imaging/model/core/imutils.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectgeometry.h"
#include "imaging/view/vect/imvectkinds.h"
#include "imaging/view/display/imviewhelpers.h"
#include "platform/sysutils.h"

namespace {

constexpr double kNoDistance = 2147483647.0;
constexpr long double kTwoPi = 6.283185307179586476925286766559L;

}  // namespace

double RectDistance(int32_t PX, int32_t PY, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool Filled) {
  if (Filled && PointInRectCorners(PX, PY, X1, Y1, X2, Y2)) return 0;
  double d = PointToSegmentDistance(PX, PY, X1, Y1, X2, Y1);
  d = std::min(d, PointToSegmentDistance(PX, PY, X2, Y1, X2, Y2));
  d = std::min(d, PointToSegmentDistance(PX, PY, X2, Y2, X1, Y2));
  d = std::min(d, PointToSegmentDistance(PX, PY, X1, Y2, X1, Y1));
  return d;
}

int32_t EllipseHitPointCount(int64_t RX, int64_t RY, bool Filled) {
  const long double m = static_cast<long double>(std::min(RX, RY)) * kTwoPi;
  int64_t n = m >= static_cast<long double>(INT64_MAX) ? INT64_MAX : Trunc(m);
  if (!Filled) n /= 8;
  if (n < 2) n = 2;
  return static_cast<int32_t>(std::min<int64_t>(n, kMaxEllipseHitPoints));
}

double EllipseDistance(int32_t PX, int32_t PY, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool Filled) {
  const int64_t rx = (int64_t{X2} - X1) / 2;
  const int64_t ry = (int64_t{Y2} - Y1) / 2;
  const int32_t px = ClampTo32(int64_t{PX} - (X1 + rx));
  const int32_t py = ClampTo32(int64_t{PY} - (Y1 + ry));
  const int32_t n = EllipseHitPointCount(rx, ry, Filled);
  double best = kNoDistance;
  int32_t prevX = ClampTo32(rx), prevY = 0;
  for (int32_t l = 1; l <= n - 1; ++l) {
    const long double t = kTwoPi * l / n;
    const int32_t ex = ClampTo32(Trunc(std::cos(t) * rx));
    const int32_t ey = ClampTo32(Trunc(std::sin(t) * ry));
    if (Filled) {
      const double d = static_cast<double>(Trunc(PointToSegmentDistance(px, py, 0, 0, ex, ey)));
      best = std::min(best, d);
    } else {
      best = std::min(best, PointToSegmentDistance(px, py, prevX, prevY, ex, ey));
    }
    prevX = ex;
    prevY = ey;
  }
  return best;
}

void StartEmptyBox(TIMVItemRecord& R) {
  constexpr int32_t kFar = 1000000;
  R.X1 = R.Y1 = kFar;
  R.X2 = R.Y2 = -kFar;
}

double TImagingVect::ObjectDistance(TIMVItemRecord& R, int32_t BX, int32_t BY) {
  return KindDesc(R.Kind).Distance(*this, R, BX, BY);
}

double FilledRectDistance(TImagingVect&, TIMVItemRecord& R, int32_t BX, int32_t BY) {
  return RectDistance(BX, BY, R.X1, R.Y1, R.X2, R.Y2, true);
}

ObjectHandle TImagingVect::FindObjectAt(int32_t BX, int32_t BY, bool SelectableOnly, double& Distance) {
  const long double zx = ZoomX > 0 ? ZoomX : 100, zy = ZoomY > 0 ? ZoomY : 100;
  const int32_t ax1 = TruncClamp32(ViewX * 100.0L / zx);
  const int32_t ay1 = TruncClamp32(ViewY * 100.0L / zy);
  int32_t ax2 = TruncClamp32((static_cast<long double>(ViewX) + ShownWidth) * 100.0L / zx);
  int32_t ay2 = TruncClamp32((static_cast<long double>(ViewY) + ShownHeight) * 100.0L / zy);
  if (ax2 == 0) ax2 = INT32_MAX;
  if (ay2 == 0) ay2 = INT32_MAX;
  ObjectHandle found = kHandleAll;
  Distance = kNoDistance;
  for (auto it = DrawOrder.rbegin(); it != DrawOrder.rend(); ++it) {
    TIMVItemRecord& r = ObjectTable[static_cast<size_t>(*it)];
    if ((r.Style & visVisible) == 0) continue;
    if (SelectableOnly && (r.Style & visSelectable) == 0) continue;
    if (!RectsIntersect(r.X1, r.Y1, r.X2, r.Y2, ax1, ay1, ax2, ay2)) continue;
    // Only a strictly nearer object replaces the one found: ties go to the
    // upper object, met first.
    const double d = ObjectDistance(r, BX, BY);
    if (d < Distance) {
      Distance = d;
      found = *it;
    }
  }
  return found;
}

ObjectHandle TImagingVect::FindObjectAtClient(int32_t X, int32_t Y, double& Distance) {
  return FindObjectAt(ScreenToImageX(X), ScreenToImageY(Y), false, Distance);
}

void TImagingVect::ObjectClientBox(const TIMVItemRecord& R, int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2) {
  X1 = ImageToScreenX(R.X1);
  Y1 = ImageToScreenY(R.Y1);
  X2 = ImageToScreenX(R.X2);
  Y2 = ImageToScreenY(R.Y2);
  // A zoomed bitmap covers whole zoomed pixels: its box ends where the next
  // bitmap pixel begins.
  if (KindDesc(R.Kind).CoversZoomedPixels) {
    const auto before = [](int32_t v) { return v == INT32_MIN ? v : v - 1; };
    if (ZoomX != 100) X2 = before(ImageToScreenX(R.X2 == INT32_MAX ? R.X2 : R.X2 + 1));
    if (ZoomY != 100) Y2 = before(ImageToScreenY(R.Y2 == INT32_MAX ? R.Y2 : R.Y2 + 1));
  }
}

bool TImagingVect::GripHit(int32_t GX, int32_t GY, int32_t X, int32_t Y) {
  return int64_t{X} >= int64_t{GX} - GripSize && int64_t{X} < int64_t{GX} + GripSize &&
         int64_t{Y} >= int64_t{GY} - GripSize && int64_t{Y} < int64_t{GY} + GripSize;
}

int32_t TImagingVect::GripAt(int32_t X, int32_t Y, int32_t& Grip) {
  Grip = 0;
  for (size_t i = 0; i < SelectedObjects.size(); ++i) {
    TIMVItemRecord& r = *GetRecord(SelectedObjects[i]);
    int32_t x1, y1, x2, y2;
    ObjectClientBox(r, x1, y1, x2, y2);
    if (!RectsIntersect(x1, y1, x2, y2, ImageOffsetX, ImageOffsetY, ImageOffsetX + ShownWidth,
                        ImageOffsetY + ShownHeight))
      continue;
    int32_t g = 0;
    const TIMVGrips grips = KindDesc(r.Kind).Grips;
    if (grips == TIMVGrips::Points) {
      for (int k = 0; k < PlacedAngleCount(r.AnglePoints); ++k)
        if (GripHit(ImageToScreenX(r.AnglePoints[k].X), ImageToScreenY(r.AnglePoints[k].Y), X, Y)) g = 10 + k;
    } else if (GripHit(x1, y1, X, Y)) {
      g = 1;
    } else if (GripHit(x2, y2, X, Y)) {
      g = 2;
    }
    if (g == 0) {
      int32_t ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
      OrderRect(ox1, oy1, ox2, oy2);
      const int32_t cx = static_cast<int32_t>((int64_t{ox1} + ox2) / 2);
      const int32_t cy = static_cast<int32_t>((int64_t{oy1} + oy2) / 2);
      if (ObjectDistance(r, ScreenToImageX(X), ScreenToImageY(Y)) < 1 || GripHit(cx, cy, X, Y)) g = 3;
    }
    if (grips == TIMVGrips::Box) {
      const int32_t cx = static_cast<int32_t>((int64_t{x1} + x2) / 2);
      const int32_t cy = static_cast<int32_t>((int64_t{y1} + y2) / 2);
      if (GripHit(x2, y1, X, Y)) g = 4;
      if (GripHit(x1, y2, X, Y)) g = 5;
      if (GripHit(x1, cy, X, Y)) g = 6;
      if (GripHit(x2, cy, X, Y)) g = 7;
      if (GripHit(cx, y1, X, Y)) g = 8;
      if (GripHit(cx, y2, X, Y)) g = 9;
    }
    // A label box is a grip of the line's end.
    if ((KindDesc(r.Kind).RecordParts & kRecLabel) != 0 &&
        PointInRectCorners(ScreenToImageX(X), ScreenToImageY(Y), r.LabelBox.Left, r.LabelBox.Top, r.LabelBox.Right,
                           r.LabelBox.Bottom))
      g = 2;
    if (g != 0 && (r.Style & visSizeable) == 0) g = 3;
    if (g != 0) {
      Grip = g;
      return static_cast<int32_t>(i);
    }
  }
  return kHandleNoGrip;
}

void TImagingVect::SelectInRect(ObjectHandle hobj, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  auto consider = [&](ObjectHandle h) {
    const TIMVItemRecord& r = *GetRecord(h);
    int32_t x1 = r.X1, y1 = r.Y1, x2 = r.X2, y2 = r.Y2;
    OrderRect(x1, y1, x2, y2);
    if (x1 >= Left && y1 >= Top && x2 <= Right && y2 <= Bottom && !IsObjectSelected(h)) SelectObject(h);
  };
  if (hobj == kHandleAll) {
    for (ObjectHandle h : DrawOrder) consider(h);
  } else {
    consider(hobj);
  }
}

void TImagingVect::MoveObject(ObjectHandle hobj, int32_t DX, int32_t DY) {
  TIMVItemRecord& r = *GetRecord(hobj);
  r.X1 = ClampTo32(int64_t{r.X1} + DX);
  r.X2 = ClampTo32(int64_t{r.X2} + DX);
  r.Y1 = ClampTo32(int64_t{r.Y1} + DY);
  r.Y2 = ClampTo32(int64_t{r.Y2} + DY);
  // Placed points that are the object's grips move with it.
  if (KindDesc(r.Kind).Grips == TIMVGrips::Points)
    for (int k = 0; k < PlacedAngleCount(r.AnglePoints); ++k) {
      r.AnglePoints[k].X = ClampTo32(int64_t{r.AnglePoints[k].X} + DX);
      r.AnglePoints[k].Y = ClampTo32(int64_t{r.AnglePoints[k].Y} + DY);
    }
}

void TImagingVect::ResizeObject(ObjectHandle hobj, int32_t Grip, bool KeepAspect, int32_t DX1, int32_t DY1,
                                int32_t DX2, int32_t DY2) {
  TIMVItemRecord& r = *GetRecord(hobj);
  r.X1 = ClampTo32(int64_t{r.X1} + DX1);
  r.Y1 = ClampTo32(int64_t{r.Y1} + DY1);
  r.X2 = ClampTo32(int64_t{r.X2} + DX2);
  r.Y2 = ClampTo32(int64_t{r.Y2} + DY2);
  if (!KeepAspect) return;
  const int64_t w = int64_t{r.X2} - r.X1;
  const int64_t h0 = int64_t{r.DragStartRect.Bottom} - r.DragStartRect.Top;
  const int64_t w0 = int64_t{r.DragStartRect.Right} - r.DragStartRect.Left;
  if (w * h0 == 0 || w0 == 0) return;
  const long double dh = static_cast<long double>(w) * h0 / w0;
  if (Grip == 1 || Grip == 4) r.Y1 = RoundClamp32(r.Y2 - dh);
  if (Grip == 2 || Grip == 5) r.Y2 = RoundClamp32(r.Y1 + dh);
}

TRect TImagingVect::SelectedBounds() {
  TRect b{ImageWidth, ImageHeight, 0, 0};
  for (ObjectHandle h : SelectedObjects) {
    const TIMVItemRecord& r = *GetRecord(h);
    b.Left = std::min({b.Left, r.X1, r.X2});
    b.Top = std::min({b.Top, r.Y1, r.Y2});
    b.Right = std::max({b.Right, r.X1, r.X2});
    b.Bottom = std::max({b.Bottom, r.Y1, r.Y2});
  }
  return b;
}
