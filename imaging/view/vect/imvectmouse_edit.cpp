// Editing vector objects with the mouse: selecting by click and by a rubber
// band, moving and resizing by grips, dragging, deleting and inserting the
// points of a polyline, the grip cursors and the plug-ins' mouse calls.
#include <algorithm>

#include "imaging/model/core/imarith.h"
#include "imaging/view/display/imviewcursors.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectkinds.h"
#include "imaging/view/vect/imvectgeometry.h"
#include "imaging/view/display/imviewhelpers.h"
#include "platform/sysutils.h"

namespace {

// Screen cursors of the view shown over the grips and polyline points.
constexpr TCursor kCursorCorner12 = 1786;   // grips 1 and 2
constexpr TCursor kCursorVertical = 1787;   // grips 8 and 9
constexpr TCursor kCursorCorner = 1788;     // grips 4, 5 and the angle points
constexpr TCursor kCursorHorizontal = 1789; // grips 6 and 7
constexpr TCursor kCursorSegment = 1791;    // a polyline segment
constexpr TCursor kCursorDeletePoint = 1792; // a polyline point with Ctrl

TCursor GripCursor(int32_t grip) {
  switch (grip) {
    case 1:
    case 2: return kCursorCorner12;
    case 3: return kCursorMove;
    case 6:
    case 7: return kCursorHorizontal;
    case 8:
    case 9: return kCursorVertical;
    default: return kCursorCorner;  // 4, 5, 10, 11, 12
  }
}

// The coordinates a grip moves: the step goes to those, 0 to the others
// (X1, Y1, X2, Y2 in this order).
struct GripDeltas {
  bool X1, Y1, X2, Y2;
};
GripDeltas DeltasOf(int32_t grip) {
  switch (grip) {
    case 1: return {true, true, false, false};
    case 2: return {false, false, true, true};
    case 4: return {false, true, true, false};
    case 5: return {true, false, false, true};
    case 6: return {true, false, false, false};
    case 7: return {false, false, true, false};
    case 8: return {false, true, false, false};
    case 9: return {false, false, false, true};
    default: return {false, false, false, false};
  }
}

bool IsLineKind(uint8_t kind) { return KindDesc(kind).Grips == TIMVGrips::Ends; }

}  // namespace

// ---- Press ----

void TImagingVect::PressEdit(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y, TPoint C) {
  if (VectInteract.contains(viEditPolylinePoints)) {
    DraggedPoint = PolylinePointAt(C.X, C.Y);
    InsertAfter = DraggedPoint == -1 ? PolylineSegmentAt(C.X, C.Y) : -1;
    // With object editing as well, a press beside the polyline's points and
    // segments goes on to the objects.
    if (DraggedPoint >= 0 || InsertAfter >= 0 || !VectInteract.contains(viEditObjects)) return;
  }
  if (!VectInteract.contains(viEditObjects)) return;
  if ((Shift & ssDouble) == 0) {
    GripAt(X, Y, DraggedGrip);
    if ((DraggedGrip == 0 || DraggedGrip == 3) && SelectOnMouseDown) {
      SelectByClick(Shift, X, Y, true);
      GripAt(X, Y, DraggedGrip);
    }
    if (DraggedGrip != 0)
      for (ObjectHandle h : SelectedObjects) {
        TIMVItemRecord& r = *GetRecord(h);
        r.DragStartRect = TRect{r.X1, r.Y1, r.X2, r.Y2};
      }
  } else {
    double d = 0;
    const ObjectHandle h = FindObjectAt(ScreenToImageX(C.X), ScreenToImageY(C.Y), true, d);
    if (h >= 0) {
      DoObjectDblClick(h);
      const uint8_t kind = h < ObjectCount() ? GetRecord(h)->Kind : uint8_t{vikNone};
      if (KindDesc(kind).Editor != TIMVEditor::None && d == 0) {
        // The text becomes the only selected object and is edited.
        const bool wasSelected = IsObjectSelected(h);
        const std::vector<ObjectHandle> others = SelectedObjects;
        for (ObjectHandle o : others)
          if (o != h) DoUserDeselectObject(o);
        DeselectAllAndUpdate();
        SelectObjectNotify(h);
        if (!wasSelected) DoUserSelectObject(h);
        EditedObject = h;
        StartTextEdit();
        Update();
      }
    }
  }
  ObjectHandle ph = -1;
  if (TIMVPluginObject* plugin = PluginAt(X, Y, ph)) plugin->MouseDown(Button, Shift, X, Y);
}

void TImagingVect::SelectByClick(TShiftState Shift, int32_t X, int32_t Y, bool AtPress) {
  const bool shift = (Shift & ssShift) != 0;
  double d = 0;
  const ObjectHandle h = FindObjectAt(ScreenToImageX(X), ScreenToImageY(Y), true, d);
  auto deselectAllBut = [&](ObjectHandle keep) {
    const std::vector<ObjectHandle> selected = SelectedObjects;
    for (ObjectHandle o : selected)
      if (o != keep) DoUserDeselectObject(o);
    DeselectAllAndUpdate();
  };
  if (h < 0) {
    if (!shift) deselectAllBut(kHandleAll);
    return;
  }
  const bool selected = IsObjectSelected(h);
  // A press on a selected object may start a drag of the whole selection:
  // the release decides whether the click changes it.
  DeferredToggle = selected && SelectOnMouseDown && AtPress;
  if (DeferredToggle) return;
  if (!selected) {
    if (!shift) deselectAllBut(kHandleAll);
    SelectObjectNotify(h);
    DoUserSelectObject(h);
  } else if (shift) {
    DoUserDeselectObject(h);
    DeselectObject(h);
  } else {
    deselectAllBut(h);
    SelectObjectNotify(h);
  }
  // The grips follow the selection.
  BackBufferDirty = true;
  Invalidate();
}

// ---- Move ----

TPoint TImagingVect::TakeDragStep(TPoint P) {
  const long double zx = ZoomX > 0 ? ZoomX : 100, zy = ZoomY > 0 ? ZoomY : 100;
  const int32_t tx = TruncClamp32((static_cast<long double>(P.X) - DragStart().X) * 100 / zx);
  const int32_t ty = TruncClamp32((static_cast<long double>(P.Y) - DragStart().Y) * 100 / zy);
  const TPoint step{ClampTo32(int64_t{tx} - AccumulatedOffset.X), ClampTo32(int64_t{ty} - AccumulatedOffset.Y)};
  AccumulatedOffset = TPoint{tx, ty};
  return step;
}

void TImagingVect::MoveGrip(TShiftState Shift, TPoint P) {
  DoBeforeVectorialChanged();
  Dragging = true;
  AutoScrollAtBorder();
  const int32_t grip = DraggedGrip;
  // Ctrl holds the dragged end of a line to the horizontal, the vertical or
  // a diagonal through its other end.
  ObjectHandle snapped = -1;
  if ((Shift & ssCtrl) != 0 && (grip == 1 || grip == 2) && !SelectedObjects.empty()) {
    const TIMVItemRecord& first = *GetRecord(SelectedObjects[0]);
    if (IsLineKind(first.Kind)) {
      snapped = SelectedObjects[0];
      const int32_t ox = grip == 1 ? first.X2 : first.X1, oy = grip == 1 ? first.Y2 : first.Y1;
      SnapTo45(ImageToScreenX(ox), ImageToScreenY(oy), P.X, P.Y);
    }
  }
  const TPoint step = TakeDragStep(P);
  int32_t dx = step.X, dy = step.Y;
  const bool alt = (Shift & ssAlt) != 0;
  // The handler may change the step for this object and the following ones,
  // and may change the selection: it is read again at each object.
  for (size_t i = 0; i < SelectedObjects.size(); ++i) {
    const ObjectHandle h = SelectedObjects[i];
    const bool keepAspect = alt || ForceSquareSelection || GetRecord(h)->KeepAspect != 0;
    DoObjectMoveResize(h, grip, dx, dy);
    if (i >= SelectedObjects.size() || h >= ObjectCount()) break;
    TIMVItemRecord& r = *GetRecord(h);
    if ((r.Style & visSizeable) != 0) {
      if (grip >= 10 && grip <= 12) {
        TPoint& a = r.AnglePoints[grip - 10];
        if (a.X != kAngleUnplaced) {
          a.X = ClampTo32(int64_t{a.X} + dx);
          a.Y = ClampTo32(int64_t{a.Y} + dy);
          if (PlacedAngleCount(r.AnglePoints) == 3) AngleBounds(r.AnglePoints, r.X1, r.Y1, r.X2, r.Y2);
        }
      } else if (grip != 3) {
        const GripDeltas g = DeltasOf(grip);
        ResizeObject(h, grip, keepAspect, g.X1 ? dx : 0, g.Y1 ? dy : 0, g.X2 ? dx : 0, g.Y2 ? dy : 0);
      }
    }
    if ((r.Style & visMoveable) != 0 && grip == 3) MoveObject(h, dx, dy);
  }
  if (snapped >= 0 && snapped < ObjectCount()) {
    // The end itself is snapped too: the grip was taken a few pixels off it.
    TIMVItemRecord& r = *GetRecord(snapped);
    if (grip == 1)
      SnapTo45(r.X2, r.Y2, r.X1, r.Y1);
    else
      SnapTo45(r.X1, r.Y1, r.X2, r.Y2);
  }
  Update();
}

void TImagingVect::MovePolylinePoint(TPoint P) {
  AutoScrollAtBorder();
  const TPoint step = TakeDragStep(P);
  TIMVItemRecord* r = SoleSelectedPolyline();
  if (r == nullptr || DraggedPoint >= static_cast<int32_t>(r->PolyPoints.size())) return;
  DoBeforeVectorialChanged();
  Dragging = true;
  // The client box of the polyline grown by 8 bitmap pixels on every side.
  auto grownBox = [&](const TIMVItemRecord& rec) {
    int32_t x1 = rec.X1, y1 = rec.Y1, x2 = rec.X2, y2 = rec.Y2;
    OrderRect(x1, y1, x2, y2);
    return TRect{ImageToScreenX(ClampTo32(int64_t{x1} - 8)), ImageToScreenY(ClampTo32(int64_t{y1} - 8)),
                 ImageToScreenX(ClampTo32(int64_t{x2} + 8)), ImageToScreenY(ClampTo32(int64_t{y2} + 8))};
  };
  const TRect before = grownBox(*r);
  TPoint& p = r->PolyPoints[static_cast<size_t>(DraggedPoint)];
  p.X = ClampTo32(int64_t{p.X} + step.X);
  p.Y = ClampTo32(int64_t{p.Y} + step.Y);
  RefitPolyline(*r);
  const TRect after = grownBox(*r);
  InvalidateArea(TRect{std::min(before.Left, after.Left), std::min(before.Top, after.Top),
                       std::max(before.Right, after.Right), std::max(before.Bottom, after.Bottom)});
}

void TImagingVect::MoveRubberBand(TShiftState Shift, TPoint P) {
  EraseXorFeedback();
  AutoScrollAtBorder();
  CurrentPos = P;
  const std::vector<ObjectHandle> before = SelectedObjects;
  if ((Shift & ssShift) == 0) DeselectAll();
  int32_t x1 = ScreenToImageX(DragStart().X), y1 = ScreenToImageY(DragStart().Y);
  int32_t x2 = ScreenToImageX(CurrentPos.X), y2 = ScreenToImageY(CurrentPos.Y);
  OrderRect(x1, y1, x2, y2);
  SelectInRect(kHandleAll, x1, y1, x2, y2);
  if (OnSelectObject) OnSelectObject(this);
  // The grips follow the selection before the band is drawn again.
  if (SelectedObjects != before) RepaintNow();
  XorRect(DragStart(), CurrentPos);
}

// ---- Release ----

void TImagingVect::ReleaseEdit(TShiftState Shift, int32_t X, int32_t Y, bool Moved) {
  const bool editing = VectInteract.contains(viEditObjects) || VectInteract.contains(viEditPolylinePoints);
  const bool stayed = CurrentPos.X == DragStart().X && CurrentPos.Y == DragStart().Y;
  if ((DraggedGrip != 0 && (Moved || DraggedGrip != 3)) || !editing || !stayed) {
    if (DraggedGrip != 0) {
      for (ObjectHandle h : SelectedObjects) {
        TIMVItemRecord& r = *GetRecord(h);
        if (KindDesc(r.Kind).OrderedAfterDrag) OrderRect(r.X1, r.Y1, r.X2, r.Y2);
      }
      DoVectorialChanged();
    }
  } else if (!SelectOnMouseDown || DeferredToggle) {
    SelectByClick(Shift, X, Y, false);
  }
  DeferredToggle = false;

  TIMVItemRecord* poly = SoleSelectedPolyline();
  if (DraggedPoint >= 0 && poly != nullptr && DraggedPoint < static_cast<int32_t>(poly->PolyPoints.size())) {
    if ((Shift & ssCtrl) != 0 && poly->PolyPoints.size() > 2) {
      DoBeforeVectorialChanged();
      poly->PolyPoints.erase(poly->PolyPoints.begin() + DraggedPoint);
      RefitPolyline(*poly);
      DoVectorialChanged();
    } else if (Dragging) {
      // A moved point is a change like any other: its undo step stays.
      DoVectorialChanged();
    }
  }
  if (InsertAfter >= 0 && poly != nullptr && InsertAfter < static_cast<int32_t>(poly->PolyPoints.size())) {
    double fx = 1, fy = 1;
    PolylineScale(*poly, fx, fy);
    // A polyline squeezed to no width or height (while its points have
    // some) has no frame position for the point: nothing is inserted.
    if (fx != 0 && fy != 0) {
      const long double bx = ScreenToImageX(X), by = ScreenToImageY(Y);
      const TPoint q{RoundClamp32((bx + static_cast<long double>(poly->PolyFrame.Left) * fx - poly->X1) / fx),
                     RoundClamp32((by + static_cast<long double>(poly->PolyFrame.Top) * fy - poly->Y1) / fy)};
      DoBeforeVectorialChanged();
      poly->PolyPoints.insert(poly->PolyPoints.begin() + InsertAfter + 1, q);
      RefitPolyline(*poly);
      DoVectorialChanged();
    }
  }
  InsertAfter = -1;
}

// ---- Cursors and plug-ins ----

void TImagingVect::UpdateGripCursor(TShiftState Shift, int32_t X, int32_t Y) {
  if (VectInteract.contains(viEditPolylinePoints)) {
    if (PolylinePointAt(X, Y) >= 0) {
      SetTempCursor((Shift & ssCtrl) != 0 ? kCursorDeletePoint : kCursorMove);
      return;
    }
    if (PolylineSegmentAt(X, Y) >= 0) {
      SetTempCursor(kCursorSegment);
      return;
    }
  }
  if (VectInteract.contains(viEditObjects)) {
    int32_t grip = 0;
    if (GripAt(X, Y, grip) >= 0 && grip != 0) {
      SetTempCursor(GripCursor(grip));
      return;
    }
  }
  RestoreCursor();
}

TIMVPluginObject* TImagingVect::PluginAt(int32_t X, int32_t Y, ObjectHandle& Handle) {
  double d = 0;
  Handle = FindObjectAtClient(X, Y, d);
  if (Handle < 0 || Handle >= ObjectCount() || d != 0) return nullptr;
  return RecordPlugin(*GetRecord(Handle));
}

void TImagingVect::PluginMouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  double d = 0;
  ObjectHandle g = FindObjectAtClient(X, Y, d);
  if (g < 0 || d != 0) g = -1;
  auto pluginOf = [this](ObjectHandle h) -> TIMVPluginObject* {
    if (h < 0 || h >= ObjectCount()) return nullptr;
    return RecordPlugin(*GetRecord(h));
  };
  if (g != ObjectUnderMouse) {
    if (TIMVPluginObject* left = pluginOf(ObjectUnderMouse)) left->MouseLeave();
    if (TIMVPluginObject* entered = pluginOf(g)) entered->MouseEnter();
  }
  ObjectUnderMouse = g;
  if (TIMVPluginObject* p = pluginOf(g)) p->MouseMove(Shift, X, Y);
}
