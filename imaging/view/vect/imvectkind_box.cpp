// The box-shaped kinds: boxes, ellipses and arcs, drawn in their rectangle
// with the record's pen and brush.
#include <cmath>

#include "imaging/model/core/imarith.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "imaging/view/vect/imvectgeometry.h"
#include "imaging/view/vect/imvectkinds.h"

namespace {

void DrawBox(TImagingVect&, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetObjectBrush(C, R);
  if (R.AndMode != 0) {
    AndFillRect(*C.Dest, C.X1, C.Y1, C.X2, C.Y2, R.BrushColor);
  } else {
    C.Canvas->Rectangle(C.X1, C.Y1, NextCoordinate(C.X2), NextCoordinate(C.Y2));
  }
  ExtendByBox(R.DrawnBounds, C);
}

void DrawEllipse(TImagingVect&, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetObjectBrush(C, R);
  C.Canvas->Ellipse(C.X1, C.Y1, NextCoordinate(C.X2), NextCoordinate(C.Y2));
  ExtendByBox(R.DrawnBounds, C);
}

void DrawArc(TImagingVect&, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetObjectBrush(C, R);
  const long double w = static_cast<long double>(C.X2) - C.X1, h = static_cast<long double>(C.Y2) - C.Y1;
  auto at = [&](double t) {
    return TPoint{ClampTo32(int64_t{C.X1} + Trunc(w / 2 + std::cos(static_cast<long double>(t)) * w / 2)),
                  ClampTo32(int64_t{C.Y1} + Trunc(h / 2 + std::sin(static_cast<long double>(t)) * h / 2))};
  };
  const TPoint a = std::isfinite(R.ArcStart) ? at(R.ArcStart) : TPoint{C.X2, C.Y1};
  const TPoint b = std::isfinite(R.ArcEnd) ? at(R.ArcEnd) : TPoint{C.X2, C.Y1};
  C.Canvas->Arc(C.X1, C.Y1, NextCoordinate(C.X2), NextCoordinate(C.Y2), a.X, a.Y, b.X, b.Y);
  ExtendByBox(R.DrawnBounds, C);
}

// A box or an ellipse is hit inside too unless its brush is clear; an arc
// is hit along the whole outline of its ellipse.
double BoxDistance(TImagingVect&, TIMVItemRecord& R, int32_t BX, int32_t BY) {
  return RectDistance(BX, BY, R.X1, R.Y1, R.X2, R.Y2, R.BrushStyle != bsClear);
}

double EllipseObjectDistance(TImagingVect&, TIMVItemRecord& R, int32_t BX, int32_t BY) {
  return EllipseDistance(BX, BY, R.X1, R.Y1, R.X2, R.Y2, R.BrushStyle != bsClear);
}

double ArcDistance(TImagingVect&, TIMVItemRecord& R, int32_t BX, int32_t BY) {
  return EllipseDistance(BX, BY, R.X1, R.Y1, R.X2, R.Y2, false);
}

}  // namespace

extern constinit const TIMVKindDesc kBoxKind{
    .Kind = vikBox,
    .Name = "box",
    .Gesture = TIMVGesture::Rect,
    .DrawsInBox = true,
    .CreatedBy = viCreateBox,
    .CreationRank = 40,
    .Draw = DrawBox,
    .Distance = BoxDistance,
};

extern constinit const TIMVKindDesc kEllipseKind{
    .Kind = vikEllipse,
    .Name = "ellipse",
    .Gesture = TIMVGesture::Ellipse,
    .DrawsInBox = true,
    .CreatedBy = viCreateEllipse,
    .CreationRank = 50,
    .Draw = DrawEllipse,
    .Distance = EllipseObjectDistance,
};

extern constinit const TIMVKindDesc kArcKind{
    .Kind = vikArc,
    .Name = "arc",
    .DrawsInBox = true,
    .RecordParts = kRecArc,
    .Draw = DrawArc,
    .Distance = ArcDistance,
};
