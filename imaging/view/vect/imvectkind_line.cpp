// Lines and labelled lines: a segment from (X1, Y1) to (X2, Y2) with shapes
// at its ends; a labelled line adds its text in a box at one end.
#include <algorithm>
#include <memory>

#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imgeometry.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "imaging/view/vect/imvectgeometry.h"
#include "imaging/view/vect/imvectkinds.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/gdiobjects.h"

namespace {

// A geometric solid pen (round end caps and joins are the geometric pen's
// defaults) given to the plain canvas while a wide line is drawn; the
// canvas's own pen is put back and the made pen freed afterwards.
class TRoundCapPen {
 public:
  TRoundCapPen(TIMCanvas& Canvas, int32_t Width, TColor Color) : canvas_(Canvas), saved_(Canvas.Canvas().Pen) {
    TLogBrush brush;
    brush.lbStyle = BS_SOLID;
    brush.lbColor = Color;
    pen_ = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, static_cast<uint32_t>(Width), brush, 0, nullptr);
    if (pen_ != 0) Canvas.Pen().SetHandle(pen_);
  }
  ~TRoundCapPen() {
    if (pen_ == 0) return;
    canvas_.Canvas().Pen = saved_;
    DeleteObject(pen_);
  }
  TRoundCapPen(const TRoundCapPen&) = delete;
  TRoundCapPen& operator=(const TRoundCapPen&) = delete;

 private:
  TIMCanvas& canvas_;
  TPen saved_;
  HPEN pen_ = 0;
};

void DrawLine(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  TIMCanvas& canvas = *C.Canvas;
  std::unique_ptr<TRoundCapPen> wide;
  if (canvas.Pen().Width() > 1)
    wide = std::make_unique<TRoundCapPen>(canvas, TruncClamp32(canvas.Pen().Width()), R.PenColor);
  canvas.DrawLine(C.X1, C.Y1, C.X2, C.Y2);
  ExtendByBox(R.DrawnBounds, C);
  SetObjectBrush(C, R);
  const int32_t w = TruncClamp32(static_cast<long double>(R.ShapeWidth) * C.ZX);
  const int32_t l = TruncClamp32(static_cast<long double>(R.ShapeLength) * C.ZY);
  V.DrawLineEnd(C, R, TPoint{C.X1, C.Y1}, TPoint{C.X2, C.Y2}, R.StartShape, w, l);
  V.DrawLineEnd(C, R, TPoint{C.X2, C.Y2}, TPoint{C.X1, C.Y1}, R.EndShape, w, l);
  wide.reset();
  if (R.Kind == vikLabelledLine) V.DrawLabelBox(C, R);
}

// The segment less half a wide pen, or the label.
double LineDistance(TImagingVect&, TIMVItemRecord& R, int32_t BX, int32_t BY) {
  double d = PointToSegmentDistance(BX, BY, R.X1, R.Y1, R.X2, R.Y2);
  if (R.PenWidth > 1) d = std::max(0.0, d - R.PenWidth / 2.0);
  if (R.Kind == vikLabelledLine)
    d = std::min(d, RectDistance(BX, BY, R.LabelBox.Left, R.LabelBox.Top, R.LabelBox.Right, R.LabelBox.Bottom, true));
  return d;
}

}  // namespace

extern constinit const TIMVKindDesc kLineKind{
    .Kind = vikLine,
    .Name = "line",
    .KeepsEndPoints = true,
    .OrderedAfterDrag = false,
    .Grips = TIMVGrips::Ends,
    .Gesture = TIMVGesture::Line,
    .DrawsInBox = true,
    .RecordParts = kRecLineEnds,
    .CreatedBy = viCreateLine,
    .CreationRank = 10,
    .Draw = DrawLine,
    .Distance = LineDistance,
};

extern constinit const TIMVKindDesc kLabelledLineKind{
    .Kind = vikLabelledLine,
    .Name = "labelled line",
    .KeepsEndPoints = true,
    .OrderedAfterDrag = false,
    .Grips = TIMVGrips::Ends,
    .Gesture = TIMVGesture::Line,
    .Copies = TIMVCopies::Text,
    .RecordParts = kRecLabel | kRecLineEnds | kRecText,
    .CreatedBy = viCreateLabelledLine,
    .CreationRank = 20,
    .Draw = DrawLine,
    .Distance = LineDistance,
};
