// Rulers: a dimension line from (X1, Y1) to (X2, Y2) labelled with its
// length in the ruler's unit, or a scale; made by a drag that draws the
// ruler live. The drawing of rulers is imvectdraw_measure.cpp.
#include <cmath>

#include "imaging/model/core/imgeometry.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "imaging/view/vect/imvectkinds.h"

namespace {

void DrawRulerObject(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetObjectBrush(C, R);
  double ux = 1.0, uy = 1.0;
  V.ComputeUnitScale(ux, uy, R.RulerUnit);
  const double dx = std::fabs(static_cast<double>(int64_t{R.X2} - R.X1)) * ux;
  const double dy = std::fabs(static_cast<double>(int64_t{R.Y2} - R.Y1)) * uy;
  V.DrawRuler(*C.Canvas, TPoint{C.X1, C.Y1}, TPoint{C.X2, C.Y2}, R.Font.get(), 1.0 / C.ZX, 1.0 / C.ZY, R.RulerLabel,
              C.PenWidth, R.PenColor, R.RulerUnit, std::sqrt(dx * dx + dy * dy), R.DrawnBounds);
}

// The plain segment.
double SegmentDistance(TImagingVect&, TIMVItemRecord& R, int32_t BX, int32_t BY) {
  return PointToSegmentDistance(BX, BY, R.X1, R.Y1, R.X2, R.Y2);
}

void DrawLive(TImagingVect& V) { V.DrawLiveRuler(); }

}  // namespace

void TImagingVect::DrawLiveRuler() {
  if (!HasParentWindow()) return;
  TIMCanvas canvas(Canvas(), GetObjAntialias(), true);
  TRect bounds{0, 0, 0, 0};
  // Measured from the client points through the zoom.
  DrawRuler(canvas, DragStart(), CurrentPos, Template.Font.get(), ZoomFactorInvX, ZoomFactorInvY,
            Template.RulerLabel, ScaledPenWidth(Template, ZoomFactorX, ZoomFactorY), Template.PenColor,
            Template.RulerUnit, -1, bounds);
}

extern constinit const TIMVKindDesc kRulerKind{
    .Kind = vikRuler,
    .Name = "ruler",
    .KeepsEndPoints = true,
    .OrderedAfterDrag = false,
    .Grips = TIMVGrips::Ends,
    .Gesture = TIMVGesture::Live,
    .Copies = TIMVCopies::Font,
    .RecordParts = kRecRuler,
    .CreatedBy = viCreateRuler,
    .CreationRank = 30,
    .Draw = DrawRulerObject,
    .Distance = SegmentDistance,
    .DrawLive = DrawLive,
};
