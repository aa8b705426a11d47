// Editing the vector objects with the mouse: the three handlers, how they
// share the mouse with the view's own modes, and the undo step of a press.
// Creating objects lives in imvectmouse_create.cpp, selecting, grips and
// polyline points in imvectmouse_edit.cpp, the outlines drawn meanwhile in
// imvectmouse_feedback.cpp.
//
// Sharing the mouse with the view: while VectInteract holds a creation or
// editing interaction the layer takes the left button, and the view's own
// modes (selections, layers, scrolling, zoom clicks) do not see its press,
// moves and release; the view still records the press and mouse positions
// (its drag anchor, which the layer uses as the drag start, and the
// positions its scrolling at the border moves) and fires the control's
// mouse events. Other buttons, and every gesture while VectInteract holds
// only measuring or viNeedDrag, go to the view's modes as they are.
#include <algorithm>

#include "imaging/model/core/imarith.h"
#include "imaging/model/proc/imagingproc.h"
#include "imaging/view/display/imlayer.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectkinds.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"

// ---- The view's share of each handler ----

void TImagingVect::InheritedMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button != mbLeft || !LayerTakesMouse() || GetMouseInteract().empty()) {
    TImagingView::MouseDown(Button, Shift, X, Y);
    return;
  }
  // The view's press without its modes: the event, the focus and the
  // positions its scrolling and the layer's gestures rely on.
  TIMView::MouseDown(Button, Shift, X, Y);
  LeftButtonHeld = true;
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr && form->Visible() && CanFocus() && !Focused()) SetFocus();
  const TPoint c = ClampToCurrentLayer(X, Y);
  DownPoint = c;
  DownPointShown = ClampToShownImage(X, Y);
  LastMousePos = c;
  PrevMousePos = c;
  PrevRawMousePos = TPoint{X, Y};
  DownViewOrigin = TPoint{ViewX, ViewY};
}

void TImagingVect::InheritedMouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (!LayerTakesMouse() || GetMouseInteract().empty()) {
    TImagingView::MouseMove(Shift, X, Y);
    return;
  }
  TIMView::MouseMove(Shift, X, Y);
  const TPoint c = ClampToCurrentLayer(X, Y);
  LastMousePos = c;
  PrevMousePos = c;
  PrevRawMousePos = TPoint{X, Y};
}

void TImagingVect::InheritedMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button != mbLeft || !LayerTakesMouse() || GetMouseInteract().empty()) {
    TImagingView::MouseUp(Button, Shift, X, Y);
    return;
  }
  TIMView::MouseUp(Button, Shift, X, Y);
  LeftButtonHeld = false;
  if (!InteractionHint.Text.empty()) {
    SetInteractionHint("", 0, 0, "");
    Invalidate();
  }
}

// ---- Press ----

void TImagingVect::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  const TIMVTableUse inUse(ObjectTable);
  InheritedMouseDown(Button, Shift, X, Y);
  // Only a press carries the double-click flag: the move between that press
  // and its release is the one ignored.
  DoubleClickSeen = (Shift & ssDouble) != 0;
  const TPoint c = ClampToShownImage(X, Y);
  UndoSaved = false;
  UndoStepAtPress = false;
  if (Button != mbLeft) return;
  if (EditedObject >= 0) {
    EndTextEditing();
    Update();
  }
  InsertAfter = -1;
  DeferredToggle = false;
  ChangedSinceMouseDown = false;
  UndoAtPress();
  if (!PressCreate(Shift, c)) PressEdit(Button, Shift, X, Y, c);
  CurrentPos = c;
  AccumulatedOffset = TPoint{0, 0};
}

void TImagingVect::UndoAtPress() {
  // Steps held back by the previous gesture were kept with its step.
  UndoHeldAtPress.clear();
  if (!ObjAutoUndo) {
    AutoUndoAtPress();
    return;
  }
  if (ObjUndoMode == imumSeparated) {
    // A full list would lose its oldest step to this one even when this one
    // is dropped again at the release: the oldest steps wait here instead.
    if (ObjUndoLimit > 0)
      while (!ObjUndoList.empty() && static_cast<int32_t>(ObjUndoList.size()) >= ObjUndoLimit) {
        UndoHeldAtPress.push_back(std::move(ObjUndoList.front()));
        ObjUndoList.erase(ObjUndoList.begin());
      }
    const size_t before = ObjUndoList.size();
    AutoUndoAtPress();
    UndoStepAtPress = ObjUndoList.size() > before;
    if (!UndoStepAtPress) {
      // Nothing was saved: the list gets its steps back at once.
      for (auto it = UndoHeldAtPress.rbegin(); it != UndoHeldAtPress.rend(); ++it)
        ObjUndoList.insert(ObjUndoList.begin(), std::move(*it));
      UndoHeldAtPress.clear();
    }
  } else {
    // The processing component saves an object step unless its limit is 0.
    UndoStepAtPress = GetProcComponent().UndoLimit > 0;
    AutoUndoAtPress();
  }
}

void TImagingVect::DropUnneededUndo() {
  if (ChangedSinceMouseDown || !ObjAutoUndo || !UndoSaved) {
    UndoHeldAtPress.clear();
    return;
  }
  // A press that saved nothing must not take an older step away.
  if (UndoStepAtPress) {
    if (ObjUndoMode == imumSeparated) {
      DropNewestObjUndo();
      for (auto it = UndoHeldAtPress.rbegin(); it != UndoHeldAtPress.rend(); ++it)
        ObjUndoList.insert(ObjUndoList.begin(), std::move(*it));
    } else {
      // The newest object entry; image entries made since stay.
      TImagingProc& proc = GetProcComponent();
      const int32_t n = proc.UndoEntryCount();
      for (int32_t i = n - 1; i >= 0; --i)
        if (proc.UndoSourceAt(i) == imuObject) {
          proc.DiscardUndoEntry(n - 1 - i);
          break;
        }
    }
  }
  UndoHeldAtPress.clear();
  UndoSaved = false;
  UndoStepAtPress = false;
}

// ---- Move ----

void TImagingVect::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  const TIMVTableUse inUse(ObjectTable);
  if (DoubleClickSeen) {
    DoubleClickSeen = false;
    return;
  }
  HideMeasureHint();
  InheritedMouseMove(Shift, X, Y);
  LastMouse = TPoint{X, Y};
  const TPoint p = ClampToShownImage(X, Y);
  // As for the view's own gestures: the held button of the message
  // decides, so that a move queued before the release still drags. A text
  // editor opened by the press keeps the gesture: its moves drag nothing.
  const bool captured = LeftButtonHeld && (Shift & ssLeft) != 0;
  if (!captured) {
    MoveFree(Shift, p);
  } else if (EditedObject < 0) {
    if (CreatingKind != 0)
      MoveCreating(Shift, p);
    else if (DraggedGrip != 0)
      MoveGrip(Shift, p);
    else if (VectInteract.contains(viEditPolylinePoints) && DraggedPoint >= 0)
      MovePolylinePoint(p);
    else if (VectInteract.contains(viEditObjects))
      MoveRubberBand(Shift, p);
  }
  // What the measure texts read of the view's selection.
  BuildingPolygon = PolygonDrawing;
  if (TIMLayer* layer = CurrentLayer()) {
    MouseBitmapX = layer->ScreenToLayerX(X);
    MouseBitmapY = layer->ScreenToLayerY(Y);
  }
  MeasureStartX = DragStart().X;
  MeasureStartY = DragStart().Y;
  ShowMeasureHint(LastMouse.X, LastMouse.Y);
  PluginMouseMove(Shift, X, Y);
}

// ---- Release ----

void TImagingVect::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  const TIMVTableUse inUse(ObjectTable);
  // The drawn object ends where the button came up.
  if (Button == mbLeft) DragToRelease(Shift, X, Y);
  InheritedMouseUp(Button, Shift, X, Y);
  DoubleClickSeen = (Shift & ssDouble) != 0;
  const bool moved = X != DragStart().X || Y != DragStart().Y;
  const bool buildingMany = KindDesc(CreatingKind).PressCreate != nullptr;
  if (Button == mbLeft && !buildingMany) {
    const bool clickIgnored = !moved && VectInteract.contains(viNeedDrag) && !VectInteract.contains(viEditObjects) &&
                              !VectInteract.contains(viMeasurePerimeter) && !VectInteract.contains(viMeasureArea);
    if (!clickIgnored) {
      // The text editor keeps the gesture: nothing more in this release.
      if (EditedObject >= 0) return;
      if (CreatingKind != 0)
        ReleaseCreate();
      else
        ReleaseEdit(Shift, X, Y, moved);
      EraseXorFeedback();
      Update();
      if (Dragging) {
        Dragging = false;
        // A full repaint draws bitmaps with their filter again.
        Invalidate();
      }
    }
    // A click that viNeedDrag ignores ends its gesture too.
    if (HintVisible) {
      HideMeasureHint();
      HintVisible = false;
    }
    CreatingKind = 0;
    DraggedGrip = 0;
    DraggedPoint = -1;
    if (VectInteract.contains(viEditObjects)) {
      double d = 0;
      const ObjectHandle h = FindObjectAtClient(X, Y, d);
      if (h >= 0) DoObjectClick(h);
    }
  }
  DropUnneededUndo();
  ObjectHandle h = -1;
  if (TIMVPluginObject* plugin = PluginAt(X, Y, h)) plugin->MouseUp(Button, Shift, X, Y);
  ShowMeasureHint(X, Y);
}

// ---- Ending a gesture from outside ----

void TImagingVect::CancelDrag() {
  EraseXorFeedback();
  if (HintVisible) {
    HideMeasureHint();
    HintVisible = false;
  }
  ObjectUnderMouse = -1;
  CreatingKind = 0;
  DraggedGrip = 0;
  DraggedPoint = -1;
  InsertAfter = -1;
  DeferredToggle = false;
}

// ---- View operations the layer follows ----

void TImagingVect::ShiftDragPoints(int32_t DX, int32_t DY) {
  TImagingView::ShiftDragPoints(DX, DY);
  // Client positions of bitmap points move with the scroll.
  for (TPoint* p : {&CurrentPos, &LastPolyPoint}) {
    p->X = ClampTo32(int64_t{p->X} - DX);
    p->Y = ClampTo32(int64_t{p->Y} - DY);
  }
}

void TImagingVect::SelectRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Operation) {
  TImagingView::SelectRect(X1, Y1, X2, Y2, Operation);
  BuildingPolygon = PolygonDrawing;
}

void TImagingVect::AddSelectionPoint(int32_t X, int32_t Y) {
  TImagingView::AddSelectionPoint(X, Y);
  BuildingPolygon = PolygonDrawing;
}
