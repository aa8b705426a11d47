// Drawing one vector object: its client corners and zoom at the drawing
// scale, the canvas with the object's pen and brush, the visibility and clip
// tests, the drawing events and the drawer of each kind.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imgeometry.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/display/imviewhelpers.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "imaging/view/vect/imvectkinds.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/gdiobjects.h"
#include "platform/sysutils.h"

void SetObjectBrush(TIMVDrawContext& C, const TIMVItemRecord& R) {
  try {
    C.Canvas->Brush().SetColor(R.BrushColor);
    C.Canvas->Brush().SetStyle(BrushStyleOf(R.BrushStyle));
  } catch (const Exception&) {
    // The flat interface holds no brush now, and fills nothing with it;
    // the plain canvas is told so.
    C.Dest->Canvas().Brush.Style = bsClear;
  }
}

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
  if (KindDesc(rec->Kind).CoversZoomedPixels) {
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
  // A pen, brush or canvas the drawing interface cannot make (out of its
  // resources) ends this object's drawing where it is: the paint goes on
  // with the next object.
  std::optional<TIMCanvas> canvas;
  try {
    canvas.emplace(Dest.Canvas(), GetObjAntialias() && !FastDrawing, !DrawingAlpha);
    c.Canvas = &*canvas;
    canvas->Pen().SetStyle(PenStyleOf(rec->PenStyle));
    canvas->Pen().SetWidth(static_cast<float>(c.PenWidth));
    canvas->Pen().SetMode(pmCopy);
    canvas->Pen().SetColor(rec->PenColor);
    canvas->Pen().SetAlpha(rec->Transparency);
    canvas->Brush().SetAlpha(rec->Transparency);
  } catch (const Exception&) {
    return true;
  }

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
  if (!handled) {
    try {
      DrawObjectKind(c, *rec, hobj);
    } catch (const Exception&) {
      // What the kind drew stays; its drawn box holds what it reached.
    }
  }
  if (OnAfterDrawObject && !fire(OnAfterDrawObject)) return true;
  return true;
}

void TImagingVect::DrawObjectKind(TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle hobj) {
  if (const auto draw = KindDesc(R.Kind).Draw) draw(*this, C, R, hobj);
}
