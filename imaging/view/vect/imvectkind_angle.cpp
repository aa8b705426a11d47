// Angles: three points (a leg end, the vertex, the other leg end) with the
// angle in degrees at the vertex, placed by three clicks. The drawing of
// angles is imvectdraw_measure.cpp.
#include <algorithm>
#include <cstdlib>

#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imgeometry.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/display/imviewhelpers.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "imaging/view/vect/imvectgeometry.h"
#include "imaging/view/vect/imvectkinds.h"

namespace {

void DrawAngleObject(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetObjectBrush(C, R);
  V.DrawAngle(C, R);
}

// The legs through the placed points.
double AngleDistance(TImagingVect&, TIMVItemRecord& R, int32_t BX, int32_t BY) {
  return PointToPolylineDistance(BX, BY, R.AnglePoints, TImagingVect::PlacedAngleCount(R.AnglePoints), 0, 0, 0, 0,
                                 1.0, 1.0);
}

// The first press starts the angle with its first point; the next two
// place the vertex and the other leg end (with Ctrl at 45-degree steps from
// the point before). A double click is taken and does nothing.
bool PressAngle(TImagingVect& V, TShiftState Shift, TPoint C) {
  if ((Shift & ssDouble) != 0) return true;
  if (V.CreatingKind != vikAngle) {
    TIMVItemRecord& t = V.Template;
    V.CreatingKind = vikAngle;
    t.Kind = vikAngle;
    t.AnglePoints[0] = TPoint{V.ScreenToImageX(C.X), V.ScreenToImageY(C.Y)};
    t.AnglePoints[1] = t.AnglePoints[2] = TPoint{kAngleUnplaced, kAngleUnplaced};
    StartEmptyBox(t);
    V.AngleHandle = V.AppendObject(t);
    // The press that starts an angle keeps its undo step: the object is
    // made over several presses, and its step is the one before them.
    V.ChangedSinceMouseDown = true;
    V.DeselectAllAndUpdate();
  } else {
    TIMVItemRecord& r = *V.GetRecord(V.AngleHandle);
    const int32_t placed = TImagingVect::PlacedAngleCount(r.AnglePoints);
    if (placed < 1 || placed > 2) {
      V.CreatingKind = 0;
      V.Update();
      return true;
    }
    const TPoint& from = r.AnglePoints[placed - 1];
    if ((Shift & ssCtrl) != 0) {
      SnapTo45(V.ImageToScreenX(from.X), V.ImageToScreenY(from.Y), C.X, C.Y);
      V.DragStart() = C;
    }
    r.AnglePoints[placed] = TPoint{V.ScreenToImageX(C.X), V.ScreenToImageY(C.Y)};
    if (placed == 2) {
      AngleBounds(r.AnglePoints, r.X1, r.Y1, r.X2, r.Y2);
      V.FinishMultiClickObject(V.AngleHandle);
    }
  }
  V.Update();
  return true;
}

// Between the clicks the angle follows the mouse.
void MoveAngle(TImagingVect& V, TShiftState Shift, TPoint P) { V.MoveLive(Shift, P); }

void DrawLive(TImagingVect& V) { V.DrawLiveAngle(); }

}  // namespace

void AngleBounds(const TPoint* Points, int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2) {
  const TPoint& v = Points[1];
  const int64_t dx = std::llabs(int64_t{v.X} - std::max(Points[0].X, Points[2].X));
  const int64_t dy = std::llabs(int64_t{v.Y} - std::max(Points[0].Y, Points[2].Y));
  X1 = ClampTo32(v.X - dx);
  Y1 = ClampTo32(v.Y - dy);
  X2 = ClampTo32(v.X + dx);
  Y2 = ClampTo32(v.Y + dy);
}

int32_t TImagingVect::PlacedAngleCount(const TPoint* Points) {
  int32_t n = 0;
  while (n < 3 && Points[n].X != kAngleUnplaced) ++n;
  return n;
}

void TImagingVect::DrawLiveAngle() {
  if (!HasParentWindow() || CreatingKind != vikAngle || AngleHandle < 0 || AngleHandle >= ObjectCount()) return;
  const TIMVItemRecord& angle = *GetRecord(AngleHandle);
  // A copy whose first unplaced point is the one under the mouse.
  TIMVItemRecord r;
  CopyPlainFields(angle, r);
  if (angle.Font) r.Font = std::make_unique<TLogFont>(*angle.Font);
  const int32_t placed = PlacedAngleCount(r.AnglePoints);
  if (placed < 3) r.AnglePoints[placed] = TPoint{ScreenToImageX(CurrentPos.X), ScreenToImageY(CurrentPos.Y)};
  if (PlacedAngleCount(r.AnglePoints) == 3)
    AngleBounds(r.AnglePoints, r.X1, r.Y1, r.X2, r.Y2);
  else
    r.X1 = r.X2 = r.AnglePoints[0].X, r.Y1 = r.Y2 = r.AnglePoints[0].Y;
  TIMCanvas canvas(Canvas(), GetObjAntialias(), true);
  TIMVDrawContext c;
  c.Canvas = &canvas;
  c.ZX = ZoomFactorX;
  c.ZY = ZoomFactorY;
  c.X1 = ImageToScreenX(r.X1);
  c.Y1 = ImageToScreenY(r.Y1);
  c.X2 = ImageToScreenX(r.X2);
  c.Y2 = ImageToScreenY(r.Y2);
  c.X2p = ImageToScreenX(r.X2 < INT32_MAX ? r.X2 + 1 : r.X2);
  c.Y2p = ImageToScreenY(r.Y2 < INT32_MAX ? r.Y2 + 1 : r.Y2);
  c.PenWidth = ScaledPenWidth(r, ZoomFactorX, ZoomFactorY);
  DrawAngle(c, r);
}

extern constinit const TIMVKindDesc kAngleKind{
    .Kind = vikAngle,
    .Name = "angle",
    .Grips = TIMVGrips::Points,
    .Gesture = TIMVGesture::Live,
    .Copies = TIMVCopies::Font,
    .RecordParts = kRecAngle,
    .CreatedBy = viCreateAngle,
    .CreationRank = 110,
    .Draw = DrawAngleObject,
    .Distance = AngleDistance,
    .PressCreate = PressAngle,
    .MoveBetweenPresses = MoveAngle,
    .DrawLive = DrawLive,
};
