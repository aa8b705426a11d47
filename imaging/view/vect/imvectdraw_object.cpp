// Drawing one vector object: its client corners and zoom at the drawing
// scale, the canvas with the object's pen and brush, the visibility and clip
// tests, the drawing events and the drawer of each kind.
#include <algorithm>
#include <cmath>
#include <limits>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imgeometry.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/display/imviewhelpers.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/gdiobjects.h"
#include "platform/sysutils.h"

namespace {

int32_t NextCoordinate(int32_t v) { return v == std::numeric_limits<int32_t>::max() ? v : v + 1; }

// The object's client corners into the drawn bounds.
void ExtendByBox(TRect& Bounds, const TIMVDrawContext& C) {
  ExtendRectToPoint(Bounds, C.X1, C.Y1);
  ExtendRectToPoint(Bounds, C.X2, C.Y2);
}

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

}  // namespace

int32_t TImagingVect::ScaledPenWidth(const TIMVItemRecord& Record, double ZX, double ZY) const {
  if (!GetZoomObjectsWidth()) return Record.PenWidth;
  const double w = std::max(std::min(ZX, ZY) * Record.PenWidth, 1.0);
  // A pen from a damaged record may be absurdly wide: held, never raised.
  return w >= 2147483647.0 ? 2147483647 : CeilToInt(w);
}

int32_t TImagingVect::ToClientX(int32_t V, int32_t S, bool ViewFlag) {
  const int64_t c = ViewFlag ? int64_t{ImageToScreenX(V)} : int64_t{V};
  return ClampTo32(c * S);
}

int32_t TImagingVect::ToClientY(int32_t V, int32_t S, bool ViewFlag) {
  const int64_t c = ViewFlag ? int64_t{ImageToScreenY(V)} : int64_t{V};
  return ClampTo32(c * S);
}

bool TImagingVect::DrawObject(TIMVItemRecord& Record, ObjectHandle hobj, bool DrawingAlpha, int32_t S,
                              TIMBitmap* WorkBitmap, bool ViewFlag, bool ClipTest, TBitmap& Dest) {
  TIMVItemRecord* rec = &Record;
  TIMVDrawContext c;
  c.Dest = &Dest;
  c.WorkBitmap = WorkBitmap;
  c.DrawingAlpha = DrawingAlpha;
  c.ViewFlag = ViewFlag;
  c.S = S;
  c.ZX = (ViewFlag ? ZoomX / 100.0 : 1.0) * S;
  c.ZY = (ViewFlag ? ZoomY / 100.0 : 1.0) * S;
  c.X1 = ToClientX(rec->X1, S, ViewFlag);
  c.Y1 = ToClientY(rec->Y1, S, ViewFlag);
  c.X2 = ToClientX(rec->X2, S, ViewFlag);
  c.Y2 = ToClientY(rec->Y2, S, ViewFlag);
  c.X2p = ToClientX(NextCoordinate(rec->X2), S, ViewFlag);
  c.Y2p = ToClientY(NextCoordinate(rec->Y2), S, ViewFlag);
  // A zoomed bitmap covers whole zoomed pixels.
  if (rec->Kind == vikBitmap) {
    // Saturated: a corner from a damaged record may sit at the far end.
    if (c.ZX != 1.0) c.X2 = c.X2p == INT32_MIN ? c.X2p : c.X2p - 1;
    if (c.ZY != 1.0) c.Y2 = c.Y2p == INT32_MIN ? c.Y2p : c.Y2p - 1;
  }
  if (rec->AndMode != 0) rec->PenWidth = 1;
  c.PenWidth = ScaledPenWidth(*rec, c.ZX, c.ZY);
  rec->DrawnBounds = kNothingDrawn;
  rec->DrawnPenWidth = c.PenWidth;

  if ((rec->Style & visVisible) == 0) return false;
  if (ClipTest) {
    const int64_t ox = int64_t{ImageOffsetX} * S, oy = int64_t{ImageOffsetY} * S;
    if (!RectsIntersect(c.X1, c.Y1, c.X2, c.Y2, ClampTo32(ox), ClampTo32(oy),
                        ClampTo32(ox + int64_t{ShownWidth} * S), ClampTo32(oy + int64_t{ShownHeight} * S)))
      return false;
  }

  // The alpha plane (an indexed gray bitmap) is drawn by the plain canvas,
  // not the flat interface: shapes there are aliased (an edge pixel is fully
  // in or out, so a smoothed edge in the colour plane shows at full or no
  // opacity), while text keeps its coverage as the nearest gray.
  TIMCanvas canvas(Dest.Canvas(), GetObjAntialias() && !FastDrawing, !DrawingAlpha);
  c.Canvas = &canvas;
  canvas.Pen().SetStyle(static_cast<TPenStyle>(rec->PenStyle));
  canvas.Pen().SetWidth(static_cast<float>(c.PenWidth));
  canvas.Pen().SetMode(pmCopy);
  canvas.Pen().SetColor(rec->PenColor);
  canvas.Pen().SetAlpha(rec->Transparency);
  canvas.Brush().SetAlpha(rec->Transparency);

  const TRect box{c.X1, c.Y1, c.X2, c.Y2};
  bool handled = false;
  // Fires one drawing event; false when its handler removed the object.
  auto fire = [&](const TIMDrawObjectEvent& event) {
    event(this, hobj, Dest, box, DrawingAlpha, handled);
    // The handler may have changed the table: find the record again.
    if (hobj >= 0) {
      if (hobj >= ObjectCount()) return false;
      rec = &ObjectTable[static_cast<size_t>(hobj)];
    }
    ExtendByBox(rec->DrawnBounds, c);
    return true;
  };
  if (OnBeforeDrawObject && !fire(OnBeforeDrawObject)) return true;
  if (!handled) DrawObjectKind(c, *rec, hobj);
  if (OnAfterDrawObject && !fire(OnAfterDrawObject)) return true;
  return true;
}

void TImagingVect::DrawObjectKind(TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle hobj) {
  TIMCanvas& canvas = *C.Canvas;
  TRect& bounds = R.DrawnBounds;
  auto brush = [&] {
    canvas.Brush().SetColor(R.BrushColor);
    canvas.Brush().SetStyle(static_cast<TBrushStyle>(R.BrushStyle));
  };
  switch (R.Kind) {
    case vikLine:
    case vikLabelledLine: {
      std::unique_ptr<TRoundCapPen> wide;
      if (canvas.Pen().Width() > 1)
        wide = std::make_unique<TRoundCapPen>(canvas, TruncClamp32(canvas.Pen().Width()), R.PenColor);
      canvas.DrawLine(C.X1, C.Y1, C.X2, C.Y2);
      ExtendByBox(bounds, C);
      brush();
      const int32_t w = TruncClamp32(static_cast<long double>(R.ShapeWidth) * C.ZX);
      const int32_t l = TruncClamp32(static_cast<long double>(R.ShapeLength) * C.ZY);
      DrawLineEnd(C, R, TPoint{C.X1, C.Y1}, TPoint{C.X2, C.Y2}, R.StartShape, w, l);
      DrawLineEnd(C, R, TPoint{C.X2, C.Y2}, TPoint{C.X1, C.Y1}, R.EndShape, w, l);
      wide.reset();
      if (R.Kind == vikLabelledLine) DrawLabelBox(C, R);
      break;
    }
    case vikBox:
      brush();
      if (R.AndMode != 0) {
        AndFillRect(*C.Dest, C.X1, C.Y1, C.X2, C.Y2, R.BrushColor);
      } else {
        canvas.Rectangle(C.X1, C.Y1, NextCoordinate(C.X2), NextCoordinate(C.Y2));
      }
      ExtendByBox(bounds, C);
      break;
    case vikEllipse:
      brush();
      canvas.Ellipse(C.X1, C.Y1, NextCoordinate(C.X2), NextCoordinate(C.Y2));
      ExtendByBox(bounds, C);
      break;
    case vikArc: {
      brush();
      const long double w = static_cast<long double>(C.X2) - C.X1, h = static_cast<long double>(C.Y2) - C.Y1;
      auto at = [&](double t) {
        return TPoint{ClampTo32(int64_t{C.X1} + Trunc(w / 2 + std::cos(static_cast<long double>(t)) * w / 2)),
                      ClampTo32(int64_t{C.Y1} + Trunc(h / 2 + std::sin(static_cast<long double>(t)) * h / 2))};
      };
      const TPoint a = std::isfinite(R.ArcStart) ? at(R.ArcStart) : TPoint{C.X2, C.Y1};
      const TPoint b = std::isfinite(R.ArcEnd) ? at(R.ArcEnd) : TPoint{C.X2, C.Y1};
      canvas.Arc(C.X1, C.Y1, NextCoordinate(C.X2), NextCoordinate(C.Y2), a.X, a.Y, b.X, b.Y);
      ExtendByBox(bounds, C);
      break;
    }
    case vikBitmap:
      brush();
      DrawBitmapObject(C, R);
      break;
    case vikText:
    case vikMemo:
      brush();
      if (R.Kind == vikMemo && R.MemoHasBitmap != 0 && !C.DrawingAlpha) DrawBitmapObject(C, R);
      if (R.Kind == vikText)
        DrawTextObject(C, R, hobj);
      else
        DrawMemoObject(C, R, hobj);
      break;
    case vikRuler: {
      brush();
      double ux = 1.0, uy = 1.0;
      ComputeUnitScale(ux, uy, R.RulerUnit);
      const double dx = std::fabs(static_cast<double>(int64_t{R.X2} - R.X1)) * ux;
      const double dy = std::fabs(static_cast<double>(int64_t{R.Y2} - R.Y1)) * uy;
      DrawRuler(canvas, TPoint{C.X1, C.Y1}, TPoint{C.X2, C.Y2}, R.Font.get(), 1.0 / C.ZX, 1.0 / C.ZY, R.RulerLabel,
                C.PenWidth, R.PenColor, R.RulerUnit, std::sqrt(dx * dx + dy * dy), bounds);
      break;
    }
    case vikPolyline:
      brush();
      DrawPolylineObject(C, R);
      break;
    case vikAngle:
      brush();
      DrawAngle(C, R);
      break;
    case vikPlugin:
      brush();
      if (R.Plugin) {
        R.Plugin->Draw(*C.Dest, C.X1, C.Y1, C.X2, C.Y2, C.ZX, C.ZY, C.DrawingAlpha);
        // What a plug-in draws is its own affair; its box is what it covers.
        ExtendByBox(bounds, C);
      }
      break;
    default:
      break;
  }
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
