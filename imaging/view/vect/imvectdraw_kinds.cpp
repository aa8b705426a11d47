// The drawers of the object kinds: each sets the record's brush and draws
// the kind on the canvas of C, extending the record's DrawnBounds by what it
// covers. The table of kinds (imvectkinds.cpp) names them.
#include <cmath>
#include <memory>

#include "imaging/model/core/imarith.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "imaging/view/vect/imvectkinds.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/gdiobjects.h"
#include "platform/sysutils.h"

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

void SetBrush(TIMVDrawContext& C, const TIMVItemRecord& R) {
  C.Canvas->Brush().SetColor(R.BrushColor);
  C.Canvas->Brush().SetStyle(static_cast<TBrushStyle>(R.BrushStyle));
}

}  // namespace

namespace vectkinds {

// Lines and labelled lines.
void DrawLine(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  TIMCanvas& canvas = *C.Canvas;
  std::unique_ptr<TRoundCapPen> wide;
  if (canvas.Pen().Width() > 1)
    wide = std::make_unique<TRoundCapPen>(canvas, TruncClamp32(canvas.Pen().Width()), R.PenColor);
  canvas.DrawLine(C.X1, C.Y1, C.X2, C.Y2);
  ExtendByBox(R.DrawnBounds, C);
  SetBrush(C, R);
  const int32_t w = TruncClamp32(static_cast<long double>(R.ShapeWidth) * C.ZX);
  const int32_t l = TruncClamp32(static_cast<long double>(R.ShapeLength) * C.ZY);
  V.DrawLineEnd(C, R, TPoint{C.X1, C.Y1}, TPoint{C.X2, C.Y2}, R.StartShape, w, l);
  V.DrawLineEnd(C, R, TPoint{C.X2, C.Y2}, TPoint{C.X1, C.Y1}, R.EndShape, w, l);
  wide.reset();
  if (R.Kind == vikLabelledLine) V.DrawLabelBox(C, R);
}

void DrawBox(TImagingVect&, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetBrush(C, R);
  if (R.AndMode != 0) {
    AndFillRect(*C.Dest, C.X1, C.Y1, C.X2, C.Y2, R.BrushColor);
  } else {
    C.Canvas->Rectangle(C.X1, C.Y1, NextCoordinate(C.X2), NextCoordinate(C.Y2));
  }
  ExtendByBox(R.DrawnBounds, C);
}

void DrawEllipse(TImagingVect&, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetBrush(C, R);
  C.Canvas->Ellipse(C.X1, C.Y1, NextCoordinate(C.X2), NextCoordinate(C.Y2));
  ExtendByBox(R.DrawnBounds, C);
}

void DrawArc(TImagingVect&, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetBrush(C, R);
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

void DrawPicture(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetBrush(C, R);
  V.DrawBitmapObject(C, R);
}

void DrawText(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H) {
  SetBrush(C, R);
  V.DrawTextObject(C, R, H);
}

void DrawMemo(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H) {
  SetBrush(C, R);
  if (R.MemoHasBitmap != 0 && !C.DrawingAlpha) V.DrawBitmapObject(C, R);
  V.DrawMemoObject(C, R, H);
}

void DrawRuler(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetBrush(C, R);
  double ux = 1.0, uy = 1.0;
  V.ComputeUnitScale(ux, uy, R.RulerUnit);
  const double dx = std::fabs(static_cast<double>(int64_t{R.X2} - R.X1)) * ux;
  const double dy = std::fabs(static_cast<double>(int64_t{R.Y2} - R.Y1)) * uy;
  V.DrawRuler(*C.Canvas, TPoint{C.X1, C.Y1}, TPoint{C.X2, C.Y2}, R.Font.get(), 1.0 / C.ZX, 1.0 / C.ZY, R.RulerLabel,
              C.PenWidth, R.PenColor, R.RulerUnit, std::sqrt(dx * dx + dy * dy), R.DrawnBounds);
}

void DrawPolyline(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetBrush(C, R);
  V.DrawPolylineObject(C, R);
}

void DrawAngle(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetBrush(C, R);
  V.DrawAngle(C, R);
}

void DrawPlugin(TImagingVect&, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetBrush(C, R);
  if (R.Plugin) {
    R.Plugin->Draw(*C.Dest, C.X1, C.Y1, C.X2, C.Y2, C.ZX, C.ZY, C.DrawingAlpha);
    // What a plug-in draws is its own affair; its box is what it covers.
    ExtendByBox(R.DrawnBounds, C);
  }
}

}  // namespace vectkinds
