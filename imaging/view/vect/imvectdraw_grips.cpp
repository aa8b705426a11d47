// Grips of the selected objects and the handles of a polyline's points.
#include <algorithm>

#include "imaging/model/core/imarith.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/display/imviewhelpers.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectkinds.h"
#include "platform/ui/extctrls.h"

void TImagingVect::DrawGrip(TCanvas& Canvas, TIMCanvas& IMCanvas, int32_t X, int32_t Y) {
  TPicture& image = GetObjGripImage();
  if (TGraphic* g = image.Graphic(); g != nullptr && !g->Empty()) {
    GripSize = std::max(g->Width(), g->Height()) / 2;
    Canvas.Draw(ClampTo32(int64_t{X} - g->Width() / 2), ClampTo32(int64_t{Y} - g->Height() / 2), *g);
    return;
  }
  TIMPen& pen = IMCanvas.Pen();
  pen.SetWidth(static_cast<float>(GripPen->Width));
  pen.SetColor(GripPen->Color);
  pen.SetStyle(GripPen->Style);
  pen.SetMode(GripPen->Mode);
  pen.SetAlpha(180);
  TIMBrush& brush = IMCanvas.Brush();
  brush.SetColor(GripBrush->Color);
  brush.SetStyle(GripBrush->Style);
  brush.SetAlpha(180);
  const int32_t x1 = ClampTo32(int64_t{X} - GripSize), y1 = ClampTo32(int64_t{Y} - GripSize);
  const int32_t x2 = ClampTo32(int64_t{X} + GripSize), y2 = ClampTo32(int64_t{Y} + GripSize);
  if (GripShape == 0)
    IMCanvas.Rectangle(x1, y1, x2, y2);
  else
    IMCanvas.Ellipse(x1, y1, x2, y2);
}

void TImagingVect::DrawObjectGrips(TCanvas& Canvas, TIMVItemRecord& Record) {
  if ((Record.Style & visSelectable) == 0) return;
  int32_t x1, y1, x2, y2;
  ObjectClientBox(Record, x1, y1, x2, y2);
  if (!RectsIntersect(x1, y1, x2, y2, ImageOffsetX, ImageOffsetY, ClampTo32(int64_t{ImageOffsetX} + ShownWidth),
                      ClampTo32(int64_t{ImageOffsetY} + ShownHeight)))
    return;
  TIMCanvas canvas(Canvas, true, true);
  const TIMVGrips grips = KindDesc(Record.Kind).Grips;
  if (grips == TIMVGrips::Points) {
    for (int32_t k = 0; k < PlacedAngleCount(Record.AnglePoints); ++k)
      DrawGrip(Canvas, canvas, ImageToScreenX(Record.AnglePoints[k].X), ImageToScreenY(Record.AnglePoints[k].Y));
    return;
  }
  DrawGrip(Canvas, canvas, x1, y1);
  DrawGrip(Canvas, canvas, x2, y2);
  if (grips == TIMVGrips::Ends) return;
  const int32_t cx = static_cast<int32_t>((int64_t{x1} + x2) / 2);
  const int32_t cy = static_cast<int32_t>((int64_t{y1} + y2) / 2);
  DrawGrip(Canvas, canvas, x2, y1);
  DrawGrip(Canvas, canvas, x1, y2);
  DrawGrip(Canvas, canvas, x1, cy);
  DrawGrip(Canvas, canvas, x2, cy);
  DrawGrip(Canvas, canvas, cx, y1);
  DrawGrip(Canvas, canvas, cx, y2);
}

void TImagingVect::DrawSelectionGrips(TCanvas& Canvas) {
  const TIMVTableUse inUse(ObjectTable);
  // A copy: the selection is not changed here, but the records are read
  // through handles that must name existing objects.
  const std::vector<ObjectHandle> selected = SelectedObjects;
  for (ObjectHandle h : selected) {
    if (h == kHandleNewest) h = ObjectCount() - 1;
    if (h < 0 || h >= ObjectCount()) continue;
    DrawObjectGrips(Canvas, ObjectTable[static_cast<size_t>(h)]);
  }
}
