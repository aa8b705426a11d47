// Polylines: points kept in their own frame and scaled into the object's
// rectangle, open or closed (a closed one filled with the brush); made by
// clicks and drags ended by a double click, their points edited one by one.
#include <algorithm>
#include <cstdlib>

#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imgeometry.h"
#include "imaging/model/core/imutils.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/display/imviewhelpers.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "imaging/view/vect/imvectgeometry.h"
#include "imaging/view/vect/imvectkinds.h"

namespace {

void DrawPolyline(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetObjectBrush(C, R);
  V.DrawPolylineObject(C, R);
}

// The line through the points; inside a closed polyline with a brush.
double PolylineDistance(TImagingVect& V, TIMVItemRecord& R, int32_t BX, int32_t BY) {
  double fx = 1, fy = 1;
  V.PolylineScale(R, fx, fy);
  const int32_t n = static_cast<int32_t>(R.PolyPoints.size());
  if (R.PolyClosed != 0 && R.BrushStyle != bsClear &&
      PointInScaledPolygon(BX, BY, R.PolyPoints.data(), n, R.PolyFrame.Left, R.PolyFrame.Top, R.X1, R.Y1, fx, fy))
    return 0;
  return PointToPolylineDistance(BX, BY, R.PolyPoints.data(), n, R.PolyFrame.Left, R.PolyFrame.Top, R.X1, R.Y1, fx,
                                 fy);
}

// The points as the drawing places them: a frame read from a file need
// not hold every point.
void PolylineReach(TImagingVect& V, const TIMVItemRecord& R, int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2) {
  if (R.PolyPoints.empty()) return;
  double fx = 1.0, fy = 1.0;
  V.PolylineScale(R, fx, fy);
  for (const TPoint& p : R.PolyPoints) {
    const int32_t px =
        ClampTo32(int64_t{RoundClamp32((static_cast<long double>(p.X) - R.PolyFrame.Left) * fx)} + R.X1);
    const int32_t py = ClampTo32(int64_t{RoundClamp32((static_cast<long double>(p.Y) - R.PolyFrame.Top) * fy)} + R.Y1);
    X1 = std::min(X1, px), Y1 = std::min(Y1, py), X2 = std::max(X2, px), Y2 = std::max(Y2, py);
  }
}

// The first press starts the polyline with its first point; each later one
// adds a point (with Ctrl at 45-degree steps from the last), and a double
// click adds the last one and ends it.
bool PressPolyline(TImagingVect& V, TShiftState Shift, TPoint C) {
  if (V.CreatingKind == vikPolyline) {
    if ((Shift & ssCtrl) != 0) {
      SnapTo45(V.LastPolyPoint.X, V.LastPolyPoint.Y, C.X, C.Y);
      V.DragStart() = C;
    }
    V.EraseXorFeedback();
    V.LastPolyPoint = C;
    V.AddPolylinePoint(V.PolyHandle, V.ScreenToImageX(C.X), V.ScreenToImageY(C.Y));
    if ((Shift & ssDouble) != 0) V.FinishMultiClickObject(V.PolyHandle);
    V.Update();
  } else {
    V.CreatingKind = vikPolyline;
    V.Template.Kind = vikPolyline;
    StartEmptyBox(V.Template);
    V.ChangedSinceMouseDown = true;
    V.PolyHandle = V.AppendObject(V.Template);
    V.LastPolyPoint = C;
    V.AddPolylinePoint(V.PolyHandle, V.ScreenToImageX(C.X), V.ScreenToImageY(C.Y));
    V.DeselectAllAndUpdate();
    V.Update();
  }
  return true;
}

// Between the clicks, the rubber line from the last point to the mouse.
void MovePolyline(TImagingVect& V, TShiftState Shift, TPoint) {
  V.EraseXorFeedback();
  V.AutoScrollAtBorder();
  if ((Shift & ssCtrl) != 0) SnapTo45(V.LastPolyPoint.X, V.LastPolyPoint.Y, V.LastMouse.X, V.LastMouse.Y);
  V.XorLine(V.LastPolyPoint, V.LastMouse);
}

}  // namespace

void TImagingVect::PolylineScale(const TIMVItemRecord& R, double& FX, double& FY) {
  const int64_t fw = int64_t{R.PolyFrame.Right} - R.PolyFrame.Left;
  const int64_t fh = int64_t{R.PolyFrame.Bottom} - R.PolyFrame.Top;
  FX = fw == 0 ? 1.0 : static_cast<double>(int64_t{R.X2} - R.X1) / static_cast<double>(fw);
  FY = fh == 0 ? 1.0 : static_cast<double>(int64_t{R.Y2} - R.Y1) / static_cast<double>(fh);
}

void TImagingVect::DrawPolylineObject(TIMVDrawContext& C, TIMVItemRecord& R) {
  const TRect& f = R.PolyFrame;
  if ((f.Left == f.Right && f.Top == f.Bottom) || R.PolyPoints.empty()) return;
  if (R.ScreenPoints.size() != R.PolyPoints.size()) R.ScreenPoints.assign(R.PolyPoints.size(), TPoint{});
  double fx = 1.0, fy = 1.0;
  PolylineScale(R, fx, fy);
  for (size_t i = 0; i < R.PolyPoints.size(); ++i) {
    const TPoint& p = R.PolyPoints[i];
    const int64_t bx = int64_t{RoundClamp32((static_cast<long double>(p.X) - f.Left) * fx)} + R.X1;
    const int64_t by = int64_t{RoundClamp32((static_cast<long double>(p.Y) - f.Top) * fy)} + R.Y1;
    R.ScreenPoints[i] = TPoint{ToClientX(ClampTo32(bx), C.S, C.ViewFlag), ToClientY(ClampTo32(by), C.S, C.ViewFlag)};
    ExtendRectToPoint(R.DrawnBounds, R.ScreenPoints[i].X, R.ScreenPoints[i].Y);
  }
  if (R.PolyClosed != 0)
    C.Canvas->Polygon(R.ScreenPoints);
  else
    C.Canvas->Polyline(R.ScreenPoints);
  // The hit tests read the points in plain client pixels.
  if (C.S > 1)
    for (TPoint& p : R.ScreenPoints) p = TPoint{p.X / C.S, p.Y / C.S};
}

void TImagingVect::DrawPolylineHandles(TCanvas& Canvas) {
  if (SelectedObjects.size() != 1) return;
  ObjectHandle h = SelectedObjects[0];
  if (h == kHandleNewest) h = ObjectCount() - 1;
  if (h < 0 || h >= ObjectCount()) return;
  const TIMVItemRecord& r = ObjectTable[static_cast<size_t>(h)];
  if (r.Kind != vikPolyline) return;
  const TPen pen = Canvas.Pen;
  const TBrush brush = Canvas.Brush;
  Canvas.Brush.Color = clRed;
  Canvas.Brush.Style = bsSolid;
  Canvas.Pen.Color = clBlack;
  Canvas.Pen.Style = psSolid;
  Canvas.Pen.Mode = pmCopy;
  Canvas.Pen.Width = 1;
  for (const TPoint& p : r.ScreenPoints)
    Canvas.Ellipse(ClampTo32(int64_t{p.X} - 3), ClampTo32(int64_t{p.Y} - 3), ClampTo32(int64_t{p.X} + 3),
                   ClampTo32(int64_t{p.Y} + 3));
  Canvas.Pen = pen;
  Canvas.Brush = brush;
}

void TImagingVect::AddPolylinePoint(ObjectHandle hobj, int32_t X, int32_t Y) {
  TIMVItemRecord& r = *GetRecord(hobj);
  if (!r.PolyPoints.empty() && r.PolyPoints.back().X == X && r.PolyPoints.back().Y == Y) return;
  r.PolyPoints.push_back({X, Y});
  if (r.PolyPoints.size() == 1) {
    r.X1 = r.X2 = X;
    r.Y1 = r.Y2 = Y;
  } else {
    r.X1 = std::min(r.X1, X);
    r.Y1 = std::min(r.Y1, Y);
    r.X2 = std::max(r.X2, X);
    r.Y2 = std::max(r.Y2, Y);
  }
  r.PolyFrame = {r.X1, r.Y1, r.X2, r.Y2};
}

void TImagingVect::RefitPolyline(TIMVItemRecord& R) {
  if (R.PolyPoints.empty()) return;
  double fx = 1, fy = 1;
  PolylineScale(R, fx, fy);
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  int32_t pminX = INT32_MAX, pminY = INT32_MAX, pmaxX = INT32_MIN, pmaxY = INT32_MIN;
  for (const TPoint& p : R.PolyPoints) {
    const int64_t x = Round(static_cast<long double>(int64_t{p.X} - R.PolyFrame.Left) * fx) + R.X1;
    const int64_t y = Round(static_cast<long double>(int64_t{p.Y} - R.PolyFrame.Top) * fy) + R.Y1;
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
    pminX = std::min(pminX, p.X);
    pminY = std::min(pminY, p.Y);
    pmaxX = std::max(pmaxX, p.X);
    pmaxY = std::max(pmaxY, p.Y);
  }
  R.X1 = ClampTo32(minX);
  R.Y1 = ClampTo32(minY);
  R.X2 = ClampTo32(maxX);
  R.Y2 = ClampTo32(maxY);
  R.PolyFrame = {pminX, pminY, pmaxX, pmaxY};
}

TIMVItemRecord* TImagingVect::SoleSelectedPolyline() {
  if (SelectedObjects.size() != 1) return nullptr;
  TIMVItemRecord* r = GetRecord(SelectedObjects[0]);
  return r != nullptr && r->Kind == vikPolyline ? r : nullptr;
}

int32_t TImagingVect::PolylinePointAt(int32_t X, int32_t Y) {
  TIMVItemRecord* r = SoleSelectedPolyline();
  if (r == nullptr) return -1;
  for (size_t i = 0; i < r->ScreenPoints.size(); ++i)
    if (std::llabs(int64_t{r->ScreenPoints[i].X} - X) <= 3 && std::llabs(int64_t{r->ScreenPoints[i].Y} - Y) <= 3)
      return static_cast<int32_t>(i);
  return -1;
}

int32_t TImagingVect::PolylineSegmentAt(int32_t X, int32_t Y) {
  TIMVItemRecord* r = SoleSelectedPolyline();
  if (r == nullptr) return -1;
  const std::vector<TPoint>& p = r->ScreenPoints;
  for (size_t i = 0; i + 1 < p.size(); ++i)
    if (PointToSegmentDistance(X, Y, p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y) < 1.5) return static_cast<int32_t>(i);
  if (r->PolyClosed != 0 && p.size() >= 2 &&
      PointToSegmentDistance(X, Y, p.back().X, p.back().Y, p.front().X, p.front().Y) < 1.5)
    return static_cast<int32_t>(p.size() - 1);
  return -1;
}

extern constinit const TIMVKindDesc kPolylineKind{
    .Kind = vikPolyline,
    .Name = "polyline",
    .KeepsEndPoints = true,
    .OrderedAfterDrag = false,
    .Gesture = TIMVGesture::Freehand,
    .DrawsInBox = true,
    .RecordParts = kRecPolyline,
    .CreatedBy = viCreatePolyline,
    .CreationRank = 120,
    .Draw = DrawPolyline,
    .Distance = PolylineDistance,
    .Reach = PolylineReach,
    .PressCreate = PressPolyline,
    .MoveBetweenPresses = MovePolyline,
};
