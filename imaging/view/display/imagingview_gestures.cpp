// The gestures of the display control's interaction modes: what a press,
// each move with the left button held and the release do while zooming,
// scrolling, drawing each selection shape, and moving, resizing or rotating
// a layer or its rotation centre.
#include "imaging/view/display/imagingview_gestures.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "imaging/model/proc/imagingproc.h"
#include "imaging/view/display/imagingview_selection_util.h"
#include "imaging/view/display/imlayer.h"
#include "imaging/view/display/imviewcursors.h"
#include "platform/formatting.h"
#include "platform/sysutils.h"
#include "platform/cursors.h"

namespace {

constexpr TCursor kCursorHand = 1782;

// The zoom steps of a click below 100 percent; from 100 on a click adds or
// takes away 100.
constexpr std::array<double, 8> kZoomSteps{2, 5, 10, 25, 33, 50, 75, 100};

double ZoomInStep(double zoom) {
  if (zoom >= 100) return zoom + 100;
  for (double step : kZoomSteps)
    if (step > zoom) return step;
  return 100;
}

double ZoomOutStep(double zoom) {
  if (zoom >= 200) return zoom - 100;
  double result = kZoomSteps.front();
  for (double step : kZoomSteps)
    if (step < zoom) result = step;
  return result;
}

using selection_detail::IsBreak;

// A polygon edge held to the horizontal, the vertical or a diagonal through
// the last point: vertical and horizontal win by a margin of 30 pixels.
TPoint SnapEdge(TPoint from, TPoint to) {
  const int64_t dx = int64_t{to.X} - from.X, dy = int64_t{to.Y} - from.Y;
  const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  if (ay > ax + 30) return TPoint{from.X, to.Y};
  if (ay < ax - 30) return TPoint{to.X, from.Y};
  // The nearer coordinate moves out to the other's distance.
  if (ax < ay) return TPoint{clamp32(from.X + (dx < 0 ? -ay : ay)), to.Y};
  return TPoint{to.X, clamp32(from.Y + (dy < 0 ? -ax : ax))};
}

std::string Decimal(long double value) { return FloatToStr(value, DefaultFormatSettings()); }

// The origin that keeps the image point pressed under the mouse.
void ScrollWithMouse(TImagingView& v, int32_t X, int32_t Y) {
  v.SetScrollPosition(
      TruncClamp32(v.DownViewOrigin.X -
                   static_cast<long double>(TruncClamp32((static_cast<long double>(X) - v.DownPoint.X) * v.MouseScrollRatio))),
      TruncClamp32(v.DownViewOrigin.Y -
                   static_cast<long double>(TruncClamp32((static_cast<long double>(Y) - v.DownPoint.Y) * v.MouseScrollRatio))));
}

// The selection dragged by the mouse (every selection shape's move).
void DragSelection(TImagingView& v, const TIMPointer& p) {
  if (v.GetSelectionOptions().contains(imsoCanScroll)) v.AutoScrollAtBorder();
  if (TIMLayer* current = v.CurrentLayer())
    v.MoveSelectionBy(current->ScreenToLayerX(p.Clamped.X) - current->ScreenToLayerX(v.PrevMousePos.X),
                      current->ScreenToLayerY(p.Clamped.Y) - current->ScreenToLayerY(v.PrevMousePos.Y),
                      v.GetSelectionOptions().contains(imsoCutBorders));
  v.DoSelectionChanging();
}

// The undo entry of a layer drag, saved once per drag.
void SaveLayerUndo(TImagingView& v, TIMUndoSource kind) {
  if (!v.LayersAutoUndo || v.LayerUndoSaved) return;
  v.GetProcComponent().SaveUndo(kind);
  v.LayerUndoSaved = true;
}

// ---- Zoom and scroll ----

// Zooming only: everything happens at the click (ZoomByClick).
class TIMZoomGesture : public TIMGesture {
 public:
  using TIMGesture::TIMGesture;
};

class TIMScrollGesture : public TIMGesture {
 public:
  using TIMGesture::TIMGesture;
  void Press(const TIMPointer&) override {
    if (view.HasScrollRange()) view.SetTempCursor(kCursorHand);
  }
  void Drag(const TIMPointer& p) override { ScrollWithMouse(view, p.X, p.Y); }
  bool Release(const TIMPointer& p) override {
    if (!view.HasScrollRange()) return false;
    ScrollWithMouse(view, p.X, p.Y);
    view.RestoreCursor();
    return false;
  }
};

// ---- Selection shapes ----

// Pending layer rotations are applied before a selection changes, and a
// press on the selection moves it instead of starting a new shape.
class TIMSelectionGesture : public TIMGesture {
 public:
  using TIMGesture::TIMGesture;

 protected:
  void PrepareSelection(const TIMPointer& p) {
    view.LayersFixRotations(-1);
    view.DoBeforeSelectionChange();
    view.SelectionMoving = view.SelectionMoveAt(p.Clamped.X, p.Clamped.Y, p.Shift);
  }
  bool Moved(const TIMPointer& p) const { return p.Clamped.X != view.DownPoint.X || p.Clamped.Y != view.DownPoint.Y; }
  bool MovingSelection() const { return view.SelectionMoving == 0; }
  // The mask rebuilt from the shape drawn: added to the selection with
  // Shift, replacing it otherwise.
  void RebuildMask(const TIMPointer& p) {
    if (!p.Adding) view.SelectionMask->Clear();
    view.UpdateSelectionMask();
  }
};

class TIMRectangleGesture : public TIMSelectionGesture {
 public:
  using TIMSelectionGesture::TIMSelectionGesture;
  void Press(const TIMPointer& p) override {
    view.LayersFixRotations(-1);
    view.DoBeforeSelectionChange();
    view.GripDragging = view.SelectionGripAtShift(p.X, p.Y, p.Shift);
    if (view.GripDragging == imNone) view.SelectionMoving = view.SelectionMoveAt(p.Clamped.X, p.Clamped.Y, p.Shift);
    if (view.GripDragging == imNone && !MovingSelection()) {
      view.RectDragging = true;
      if (view.SelectionAspectRatio == 0) view.SelectRectDrag(p.Clamped.X, p.Clamped.Y, p.Shift);
    }
    if (view.GripDragging != imNone) {
      const TIMSelectionPolygon& polygon = view.SelectionPolygon();
      view.GripStartBox = TRect{polygon.X1, polygon.Y1, polygon.X2, polygon.Y2};
    }
    view.DoSelectionChanging();
  }
  void Drag(const TIMPointer& p) override {
    if (view.GripDragging != imNone) {
      view.AutoScrollAtBorder();
      view.GripDragging = view.ResizeSelectionByGrip(view.GripDragging, p.Clamped.X, p.Clamped.Y,
                                                     p.Square || view.SelectionAspectRatio > 0);
      view.DoSelectionChanging();
    } else if (MovingSelection()) {
      DragSelection(view, p);
    } else if (view.RectDragging) {
      view.SelectRectDrag(p.Clamped.X, p.Clamped.Y, p.Shift);
    }
  }
  bool Release(const TIMPointer& p) override {
    // A fixed-size rectangle is placed by the press itself: a click keeps it.
    const bool placed = view.RectDragging && view.SelectionAspectRatio == 0;
    if (!Moved(p) && !placed && view.GripDragging == imNone && !MovingSelection()) {
      view.DeSelect();
      return true;
    }
    if (view.RectDragging || view.GripDragging != imNone) RebuildMask(p);
    view.RectDragging = false;
    view.GripDragging = imNone;
    view.SelectionMoving = -1;
    view.Update();
    return true;
  }
};

// Dragging a box to zoom to; the selection before it comes back.
class TIMZoomBoxGesture : public TIMSelectionGesture {
 public:
  using TIMSelectionGesture::TIMSelectionGesture;
  void Press(const TIMPointer&) override {
    view.RectDragging = true;
    view.DoSelectionChanging();
    view.PushSelection();
  }
  void Drag(const TIMPointer& p) override {
    if (MovingSelection())
      DragSelection(view, p);
    else
      view.SelectRectDrag(p.Clamped.X, p.Clamped.Y, p.Shift);
  }
  bool Release(const TIMPointer&) override {
    view.ZoomSelection(view.ZoomSelectionSameZoom, true);
    view.RectDragging = false;
    view.PopSelection(true, 1);
    return false;
  }
};

class TIMEllipseGesture : public TIMSelectionGesture {
 public:
  using TIMSelectionGesture::TIMSelectionGesture;
  void Press(const TIMPointer& p) override {
    PrepareSelection(p);
    if (!MovingSelection()) {
      view.EllipseDragging = true;
      view.ShowSelection(false);
      if (view.SelectionAspectRatio == 0) view.SelectCircle(p.Clamped.X, p.Clamped.Y, p.Shift);
    }
    view.DoSelectionChanging();
  }
  void Drag(const TIMPointer& p) override {
    if (MovingSelection())
      DragSelection(view, p);
    else if (view.EllipseDragging)
      view.SelectCircle(p.Clamped.X, p.Clamped.Y, p.Shift);
  }
  bool Release(const TIMPointer& p) override {
    if (!Moved(p) && !MovingSelection() && view.SelectionAspectRatio != 0) {
      view.DeSelect();
      return false;
    }
    if (view.EllipseDragging) RebuildMask(p);
    view.EllipseDragging = false;
    view.SelectionMoving = -1;
    view.Update();
    return true;
  }
};

// A polygon gets a point at each press and follows the mouse while the
// button is held; it stays open between presses (see the rubber line of the
// hover) until a double click ends it.
class TIMPolygonGesture : public TIMSelectionGesture {
 public:
  TIMPolygonGesture(TImagingView& v, bool lasso) : TIMSelectionGesture(v), lasso_(lasso) {}
  void Press(const TIMPointer& p) override {
    PrepareSelection(p);
    if (MovingSelection()) return;
    const TPoint point = SnapPolygonEdge(view, p.Clamped, p.Square);
    if (!view.PolygonDrawing) {
      if (p.Adding)
        view.AddSelectionBreak();
      else
        view.DeSelect();
    }
    view.AddSelectionPointNoPaint(point.X, point.Y);
    view.LastMousePos = point;
    view.PolygonDrawing = true;
    view.LassoDrawing = lasso_;
    view.DoSelectionChanging();
  }
  void Drag(const TIMPointer& p) override {
    if (MovingSelection()) {
      DragSelection(view, p);
      return;
    }
    if (!view.PolygonDrawing) return;
    view.AutoScrollAtBorder();
    view.Paint();
    view.DrawRubberLine();
    TIMLayer* current = view.CurrentLayer();
    if (current != nullptr && current->Bitmap != nullptr) {
      const int32_t bx = std::clamp(current->ScreenToLayerX(p.Clamped.X), 0, current->Bitmap->Width());
      const int32_t by = std::clamp(current->ScreenToLayerY(p.Clamped.Y), 0, current->Bitmap->Height());
      view.AddPolygonPoint(view.SelectionPolygon(), bx, by);
    }
    view.DrawSelection();
    view.DoSelectionChanging();
  }
  bool Release(const TIMPointer&) override {
    bool changed = false;
    if (MovingSelection()) {
      view.SelectionMoving = -1;
      changed = true;
    }
    view.Update();
    return changed;
  }

 private:
  bool lasso_;
};

// The lasso is a polygon drawn in one drag, closed at the release.
class TIMLassoGesture : public TIMPolygonGesture {
 public:
  explicit TIMLassoGesture(TImagingView& v) : TIMPolygonGesture(v, true) {}
  bool Release(const TIMPointer& p) override {
    if (!Moved(p) && !MovingSelection()) {
      view.DeSelect();
      return false;
    }
    RebuildMask(p);
    view.LassoDrawing = false;
    view.PolygonDrawing = false;
    view.Update();
    return true;
  }
};

// The magic wand selects at the release.
class TIMMagicWandGesture : public TIMSelectionGesture {
 public:
  using TIMSelectionGesture::TIMSelectionGesture;
  void Press(const TIMPointer& p) override { PrepareSelection(p); }
  void Drag(const TIMPointer& p) override {
    if (MovingSelection()) DragSelection(view, p);
  }
  bool Release(const TIMPointer& p) override {
    if (!MovingSelection()) {
      view.SetTempCursor(crHourGlass);
      view.SelectMagicWand(p.X, p.Y, p.Adding ? 1 : 0);
      view.RestoreCursor();
    } else {
      view.SelectionMoving = -1;
    }
    view.Update();
    return true;
  }
};

// ---- Layers ----

class TIMLayerMoveGesture : public TIMGesture {
 public:
  using TIMGesture::TIMGesture;
  void Press(const TIMPointer& p) override {
    const int32_t found = view.FindLayerAt(p.X, p.Y, true);
    view.MovingLayer = found;
    if (found < 0) return;
    view.SetCurrentLayer(found);
    view.DoLayerNotify(view.LayersCurrent, imlSelected);
    if (!view.Layers[size_t(found)]->Pinned) view.SetTempCursor(kCursorMove);
  }
  void Drag(const TIMPointer& p) override {
    const int32_t index = view.MovingLayer;
    if (index < 0 || index >= view.GetLayerCount() || view.Layers[size_t(index)]->Pinned) return;
    TIMLayer& layer = *view.Layers[size_t(index)];
    SaveLayerUndo(view, imuLayer);
    layer.OffsetX = static_cast<int32_t>(std::clamp<int64_t>(
        int64_t{layer.OffsetX} + view.ScreenToImageX(p.X) - view.ScreenToImageX(view.PrevRawMousePos.X), INT32_MIN,
        INT32_MAX));
    layer.OffsetY = static_cast<int32_t>(std::clamp<int64_t>(
        int64_t{layer.OffsetY} + view.ScreenToImageY(p.Y) - view.ScreenToImageY(view.PrevRawMousePos.Y), INT32_MIN,
        INT32_MAX));
    view.SetInteractionHint("X=" + std::to_string(layer.OffsetX) + " Y=" + std::to_string(layer.OffsetY), p.X, p.Y,
                            "X=000 Y=000");
    view.Update();
    view.DoLayerNotify(view.LayersCurrent, imlMoving);
  }
  void Finish() override {
    if (view.MovingLayer < 0) return;
    view.MovingLayer = -1;
    view.RestoreCursor();
    view.DoLayerNotify(view.LayersCurrent, imlMoved);
    view.Invalidate();
  }
};

class TIMLayerResizeGesture : public TIMGesture {
 public:
  TIMLayerResizeGesture(TImagingView& v, TIMGrip grip) : TIMGesture(v), grip_(grip) {}
  void Press(const TIMPointer&) override {
    view.LayersFixRotations(-1);
    TIMLayer* current = view.CurrentLayer();
    view.LayerGripDragging = grip_;
    view.LayerRectAtDown = current->ClientRect;
    view.LayerFrameAtDown = current->FramePoints;
  }
  void Drag(const TIMPointer& p) override {
    TIMLayer* current = view.CurrentLayer();
    if (view.LayerGripDragging == imNone || current == nullptr || current->Pinned) return;
    SaveLayerUndo(view, imuLayer);
    view.AutoScrollAtBorder();
    view.ResizeLayerByGrip(p.X, p.Y, p.Square);
    view.SetInteractionHint(std::to_string(current->GetWidth()) + " x " + std::to_string(current->GetHeight()), p.X,
                            p.Y, "0000 x 0000");
    view.Update();
    view.DoLayerNotify(view.LayersCurrent, imlResizing);
  }
  void Finish() override {
    if (view.LayerGripDragging == imNone) return;
    view.LayerGripDragging = imNone;
    view.DoLayerNotify(view.LayersCurrent, imlResized);
    view.Update();
  }

 private:
  TIMGrip grip_;
};

// Turning a layer about its rotation centre by dragging outside it: a
// quarter degree per image pixel, the direction following the side of the
// centre the mouse is on.
class TIMLayerRotateGesture : public TIMGesture {
 public:
  using TIMGesture::TIMGesture;
  void Press(const TIMPointer&) override { view.RotatingLayer = view.LayersCurrent; }
  void Drag(const TIMPointer& p) override {
    const int32_t index = view.RotatingLayer;
    if (index < 0 || index >= view.GetLayerCount() || view.Layers[size_t(index)]->Pinned) return;
    TIMLayer& layer = *view.Layers[size_t(index)];
    SaveLayerUndo(view, imuFullLayer);
    long double dx = (static_cast<long double>(view.ScreenToImageX(p.X)) - view.ScreenToImageX(view.PrevRawMousePos.X)) / 4;
    long double dy = (static_cast<long double>(view.ScreenToImageY(p.Y)) - view.ScreenToImageY(view.PrevRawMousePos.Y)) / 4;
    const TPoint centre = PivotClientPoint(view);
    if (p.X > centre.X) dy = -dy;
    if (p.Y < centre.Y) dx = -dx;
    layer.SetAngle(static_cast<double>(layer.Angle + dx + dy));
    view.SetInteractionHint(Decimal(layer.Angle) + "\u00B0", p.X, p.Y, "0000\u00B0");
    view.Update();
    view.DoLayerNotify(view.LayersCurrent, imlRotating);
  }
  void Finish() override {
    if (view.RotatingLayer < 0) return;
    view.RotatingLayer = -1;
    view.DoLayerNotify(view.LayersCurrent, imlRotated);
    view.Invalidate();
  }
};

// Moving the current layer's rotation centre.
class TIMPivotGesture : public TIMGesture {
 public:
  using TIMGesture::TIMGesture;
  void Press(const TIMPointer&) override { view.MovingPivot = view.LayersCurrent; }
  void Drag(const TIMPointer& p) override {
    const int32_t index = view.MovingPivot;
    if (index < 0 || index >= view.GetLayerCount()) return;
    TIMLayer& layer = *view.Layers[size_t(index)];
    const int32_t bw = layer.Bitmap ? layer.Bitmap->Width() : 0, bh = layer.Bitmap ? layer.Bitmap->Height() : 0;
    if (bw > 0) layer.PivotX = static_cast<double>(layer.ScreenToLayerX(p.X)) / bw;
    if (bh > 0) layer.PivotY = static_cast<double>(layer.ScreenToLayerY(p.Y)) / bh;
    view.SetInteractionHint(
        "X=" + std::to_string(TruncClamp32(static_cast<long double>(layer.GetWidth()) * layer.PivotX)) +
            " Y=" + std::to_string(TruncClamp32(static_cast<long double>(layer.GetHeight()) * layer.PivotY)),
        p.X, p.Y, "X=000 Y=000");
    view.Update();
  }
  void Finish() override { view.MovingPivot = -1; }
};

// A press in the layer modes: a grip of the current layer resizes it (the
// rotation centre is no grip here: it is not drawn while resizing, and a
// press there must still pick the layer); with rotating, the centre moves
// and a press outside the current layer turns it; otherwise the layer
// under the mouse is picked and moved.
std::unique_ptr<TIMGesture> MakeLayerGesture(TImagingView& v, TIMMouseInteract mode, const TIMPointer& p) {
  v.LayerUndoSaved = false;
  TIMGrip grip = mode.contains(miResizeLayers) ? v.LayerGripAt(p.X, p.Y) : imNone;
  if (grip == imRotationCenter) grip = imNone;
  TIMLayer* current = v.CurrentLayer();
  if (grip != imNone && current != nullptr) return std::make_unique<TIMLayerResizeGesture>(v, grip);
  if (!mode.contains(miMoveLayers) && !mode.contains(miRotateLayers)) return nullptr;
  if (mode.contains(miRotateLayers) && v.LayerGripAt(p.X, p.Y) == imRotationCenter)
    return std::make_unique<TIMPivotGesture>(v);
  if (mode.contains(miRotateLayers) && current != nullptr && !v.IsPointInLayer(p.X, p.Y, v.LayersCurrent))
    return std::make_unique<TIMLayerRotateGesture>(v);
  return std::make_unique<TIMLayerMoveGesture>(v);
}

}  // namespace

TPoint PivotClientPoint(TImagingView& View) {
  std::array<TRect, 9> boxes;
  View.GetLayerGripRects(View.LayersCurrent, boxes);
  return TPoint{static_cast<int32_t>((int64_t{boxes[8].Left} + boxes[8].Right) / 2),
                static_cast<int32_t>((int64_t{boxes[8].Top} + boxes[8].Bottom) / 2)};
}

TPoint SnapPolygonEdge(TImagingView& View, TPoint To, bool Square) {
  TIMLayer* layer = View.CurrentLayer();
  const TIMSelectionPolygon& polygon = View.SelectionPolygon();
  if (!Square || layer == nullptr || polygon.Points.empty() || IsBreak(polygon.Points.back())) return To;
  const TPoint last{layer->LayerToScreenX(polygon.Points.back().X), layer->LayerToScreenY(polygon.Points.back().Y)};
  return SnapEdge(last, To);
}

std::unique_ptr<TIMGesture> MakeGesture(TImagingView& View, TIMMouseInteract Mode, const TIMPointer& P) {
  if (Mode.contains(miScroll)) return std::make_unique<TIMScrollGesture>(View);
  if (Mode.contains(miSelectPolygon)) return std::make_unique<TIMPolygonGesture>(View, false);
  if (Mode.contains(miSelectLasso)) return std::make_unique<TIMLassoGesture>(View);
  if (Mode.contains(miSelect)) return std::make_unique<TIMRectangleGesture>(View);
  if (Mode.contains(miSelectZoom)) return std::make_unique<TIMZoomBoxGesture>(View);
  if (Mode.contains(miSelectCircle)) return std::make_unique<TIMEllipseGesture>(View);
  if (Mode.contains(miSelectMagicWand)) return std::make_unique<TIMMagicWandGesture>(View);
  if (Mode.contains(miMoveLayers) || Mode.contains(miResizeLayers) || Mode.contains(miRotateLayers))
    return MakeLayerGesture(View, Mode, P);
  if (Mode.contains(miZoom)) return std::make_unique<TIMZoomGesture>(View);
  return nullptr;
}

void ZoomByClick(TImagingView& View, const TIMPointer& P) {
  if (P.Button == mbLeft) {
    if (View.GetMouseInteract().contains(miScroll)) View.RestoreCursor();
    double z = ZoomInStep(View.ZoomX);
    View.DoZoomIn(z);
    if (z != View.ZoomX || z != View.ZoomY) View.ZoomAt(P.X, P.Y, z, false);
  } else if (P.Button == mbRight) {
    double z = ZoomOutStep(View.ZoomX);
    View.DoZoomOut(z);
    if (z != View.ZoomX || z != View.ZoomY) View.ZoomAt(P.X, P.Y, z, false);
  }
}

void TImagingView::GestureDeleter::operator()(TIMGesture* Gesture) const { delete Gesture; }
