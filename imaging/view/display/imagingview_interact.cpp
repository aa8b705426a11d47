// Mouse and keyboard on the display control: which interaction modes may be
// combined, the mouse handlers that hand each press to the gesture of its
// mode (imagingview_gestures.cpp), the cursors over the view, scrolling at
// the border and hints. The layer grips live in
// imagingview_interact_layers.cpp.
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imagingview_gestures.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "imaging/view/display/imlayer.h"
#include "imaging/view/display/imviewcursors.h"
#include "platform/formatting.h"
#include "platform/sysutils.h"
#include "platform/cursors.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"

namespace {

constexpr TCursor kCursorCross = 1785;
constexpr TCursor kCursorCrossAdd = 1791;
constexpr TCursor kCursorCross2 = 1793;
constexpr TCursor kCursorCross2Add = 1794;

TCursor GripCursor(TIMGrip grip) {
  switch (grip) {
    case imTopLeft:
    case imBottomRight: return 1786;
    case imTopRight:
    case imBottomLeft: return 1788;
    case imLeftSide:
    case imRightSide: return 1789;
    case imTopSide:
    case imBottomSide: return 1787;
    default: return crDefault;
  }
}

bool SameMode(TIMMouseInteract a, TIMMouseInteract b) { return a.bits() == b.bits(); }

// Bits 11 to 15 of the mode belong to subclasses: every change keeps them.
constexpr uint16_t kSubclassBits = 0xF800;

}  // namespace

// ---------------------------------------------------------------------------
// Modes

void TImagingView::SetMouseInteract(TIMMouseInteract Value) {
  const TIMMouseInteract current = mouseInteract_;
  if (SameMode(Value, current)) return;
  if (PolygonDrawing && current.contains(miSelectPolygon)) {
    TIMSelectionPolygon& polygon = SelectionPolygon();
    if (!polygon.Points.empty()) DropTrailingSeparators(polygon);
    SelectionMask->Clear();
    UpdateSelectionMask();
    PolygonDrawing = false;
    LassoDrawing = false;
    Invalidate();
  }
  auto isNew = [&](TIMMouseInteractItems item) { return Value.contains(item) && !current.contains(item); };
  using I = TIMMouseInteract;
  struct Rule {
    bool applies;
    TIMMouseInteract keep;
  };
  const Rule rules[] = {
      {isNew(miScroll), I{miZoom, miScroll}},
      {isNew(miSelect), I{miZoom, miSelect}},
      {isNew(miSelectPolygon), I{miSelectPolygon}},
      {isNew(miSelectCircle), I{miZoom, miSelectCircle}},
      {isNew(miSelectLasso), I{miZoom, miSelectLasso}},
      {isNew(miSelectZoom), I{miZoom, miSelectZoom}},
      {isNew(miZoom), I{miZoom, miScroll, miSelect, miSelectCircle, miSelectZoom, miSelectLasso}},
      {isNew(miSelectMagicWand), I{miSelectMagicWand}},
      {Value.contains(miRotateLayers), I{miMoveLayers, miRotateLayers}},
      {Value.contains(miResizeLayers), I{miMoveLayers, miResizeLayers}},
      {Value.contains(miMoveLayers), I{miMoveLayers, miResizeLayers, miRotateLayers}},
  };
  TIMMouseInteract result = Value;
  for (const Rule& rule : rules) {
    if (!rule.applies) continue;
    result = TIMMouseInteract{static_cast<uint16_t>(Value.bits() & (rule.keep.bits() | kSubclassBits))};
    break;
  }
  if (result.contains(miRotateLayers))
    LayersCropToOpaque(-1);
  else
    LayersFixRotations(-1);
  const TIMMouseInteract before = mouseInteract_;
  mouseInteract_ = result;
  // The frames and grips of the current layer follow the layer modes: a
  // grip left on screen from the mode before would still look grabbable.
  for (TIMMouseInteractItems item : {miMoveLayers, miResizeLayers, miRotateLayers})
    if (before.contains(item) != result.contains(item)) {
      Update();
      break;
    }
}

bool TImagingView::SwitchLayerResizeRotate() {
  const TIMMouseInteract current = mouseInteract_;
  const bool rotating = current.contains(miRotateLayers);
  if (!rotating && !current.contains(miResizeLayers) && !current.contains(miMoveLayers)) return false;
  TIMMouseInteract next{static_cast<uint16_t>(current.bits() & kSubclassBits)};
  next.insert(miMoveLayers);
  next.insert(rotating ? miResizeLayers : miRotateLayers);
  SetMouseInteract(next);
  return mouseInteract_.contains(miRotateLayers);
}

void TImagingView::ShiftDragPoints(int32_t DX, int32_t DY) {
  for (TPoint* p : {&LastMousePos, &PrevMousePos, &PrevRawMousePos}) {
    p->X = static_cast<int32_t>(std::clamp<int64_t>(int64_t{p->X} - DX, INT32_MIN, INT32_MAX));
    p->Y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{p->Y} - DY, INT32_MIN, INT32_MAX));
  }
}

void TImagingView::SetInteractionHint(const std::string& Text, int32_t X, int32_t Y, const std::string& Template) {
  InteractionHint = TIMInteractionHint{Text, X, Y, Template};
}

// ---------------------------------------------------------------------------
// Event wrappers: the user sees the SelectionBase chosen.

namespace {

template <class Event, class... Args>
void FireSeeingUserBase(TImagingView& view, const Event& event, Args&&... args) {
  if (!event) return;
  view.SwapSelectionBase();
  event(&view, std::forward<Args>(args)...);
  view.SwapSelectionBase();
}

}  // namespace

void TImagingView::DoZoomIn(double& NewZoom) { FireSeeingUserBase(*this, OnZoomIn, NewZoom); }
void TImagingView::DoZoomOut(double& NewZoom) { FireSeeingUserBase(*this, OnZoomOut, NewZoom); }
void TImagingView::DoMouseInResizingGrip(TIMGrip Grip) { FireSeeingUserBase(*this, OnMouseInResizingGrip, Grip); }
void TImagingView::DoMouseInSel() { FireSeeingUserBase(*this, OnMouseInSel); }

// ---------------------------------------------------------------------------
// Scrolling at the border

bool TImagingView::AutoScrollAtBorder() {
  if (WindowHandle() == 0) return false;
  bool scrolled = false;
  AutoScrolling = true;
  for (int32_t pass = 0; pass < kAutoScrollPasses; ++pass) {
    TPoint p = GetCursorPos();
    if (!::ScreenToClient(WindowHandle(), p)) break;
    const int64_t right = int64_t{ImageOffsetX} + ShownWidth - 1, bottom = int64_t{ImageOffsetY} + ShownHeight - 1;
    const int64_t dx = p.X < ImageOffsetX ? int64_t{p.X} - ImageOffsetX : p.X > right ? p.X - right : 0;
    const int64_t dy = p.Y < ImageOffsetY ? int64_t{p.Y} - ImageOffsetY : p.Y > bottom ? p.Y - bottom : 0;
    if (dx == 0 && dy == 0) break;
    const int32_t oldX = ViewX, oldY = ViewY;
    SetScrollPosition(static_cast<int32_t>(std::clamp<int64_t>(ViewX + dx, INT32_MIN, INT32_MAX)),
                      static_cast<int32_t>(std::clamp<int64_t>(ViewY + dy, INT32_MIN, INT32_MAX)));
    if (ViewX == oldX && ViewY == oldY) break;
    scrolled = true;
    // The image moved under the down points by the change of origin.
    const int32_t movedX = ViewX - oldX, movedY = ViewY - oldY;
    DownPoint.X -= movedX, DownPoint.Y -= movedY;
    DownPointShown.X -= movedX, DownPointShown.Y -= movedY;
    ShiftDragPoints(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
  }
  AutoScrolling = false;
  return scrolled;
}

// ---------------------------------------------------------------------------
// Mouse: the handlers store the positions, choose the gesture of the mode at
// the left press and hand it the moves and the release; with no button
// held the cursor shows what a press would do.

namespace {

// X, Y held to the current layer's client rectangle, right and bottom
// included.
TPoint ClampToLayer(TImagingView& v, int32_t X, int32_t Y) {
  TIMLayer* layer = v.CurrentLayer();
  if (layer == nullptr) return TPoint{X, Y};
  const TRect& r = layer->ClientRect;
  const int32_t right = r.Right < INT32_MAX ? r.Right + 1 : r.Right;
  const int32_t bottom = r.Bottom < INT32_MAX ? r.Bottom + 1 : r.Bottom;
  return TPoint{std::clamp(X, std::min(r.Left, right), right), std::clamp(Y, std::min(r.Top, bottom), bottom)};
}

TPoint ClampToShown(TImagingView& v, int32_t X, int32_t Y) {
  const int32_t right = v.ImageOffsetX + std::max(v.ShownWidth, 0);
  const int32_t bottom = v.ImageOffsetY + std::max(v.ShownHeight, 0);
  return TPoint{std::clamp(X, v.ImageOffsetX, right), std::clamp(Y, v.ImageOffsetY, bottom)};
}

TIMPointer PointerAt(TImagingView& v, TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TIMPointer p;
  p.Button = button;
  p.Shift = shift;
  p.X = x, p.Y = y;
  p.Clamped = ClampToLayer(v, x, y);
  p.Adding = (shift & ssShift) != 0 && v.EnableMultiSelection;
  p.Square = (shift & ssAlt) != 0 || v.ForceSquareSelection;
  return p;
}

// The positions a press keeps for the gesture.
void StorePress(TImagingView& v, const TIMPointer& p) {
  v.DownPoint = p.Clamped;
  v.DownPointShown = ClampToShown(v, p.X, p.Y);
  v.LastMousePos = p.Clamped;
  v.PrevMousePos = p.Clamped;
  v.PrevRawMousePos = TPoint{p.X, p.Y};
  v.DownViewOrigin = TPoint{v.ViewX, v.ViewY};
  v.DownPointCount = v.GetSelectionPointCount();
}

// Over a selection mode: its grips, a movable selection, and the adding
// variants of the cross cursors with Shift.
void SelectionHoverCursor(TImagingView& v, const TIMPointer& p) {
  const TIMGrip grip = v.SelectionGripAtShift(p.X, p.Y, p.Shift);
  v.DoMouseInResizingGrip(grip);
  const bool shift = (p.Shift & ssShift) != 0 && v.EnableMultiSelection;
  if (grip != imNone)
    v.SetTempCursor(GripCursor(grip));
  else if (v.SelectionMoveAt(p.Clamped.X, p.Clamped.Y, p.Shift) == 0)
    v.SetTempCursor(kCursorMove);
  else if (shift && v.GetCursor() == kCursorCross)
    v.SetTempCursor(kCursorCrossAdd);
  else if (shift && v.GetCursor() == kCursorCross2)
    v.SetTempCursor(kCursorCross2Add);
  else
    v.RestoreCursor();
}

// Outside the current layer, the turning cursor of the quarter around the
// rotation centre the mouse is in (none on the centre's row or column).
void RotationHoverCursor(TImagingView& v, const TIMPointer& p) {
  if (v.CurrentLayer() == nullptr) return;
  if (v.IsPointInLayer(p.X, p.Y, v.LayersCurrent)) {
    v.RestoreCursor();
    return;
  }
  const TPoint centre = PivotClientPoint(v);
  if (p.X < centre.X && p.Y < centre.Y) v.SetTempCursor(1814);
  else if (p.X < centre.X && p.Y > centre.Y) v.SetTempCursor(1811);
  else if (p.X > centre.X && p.Y < centre.Y) v.SetTempCursor(1812);
  else if (p.X > centre.X && p.Y > centre.Y) v.SetTempCursor(1813);
}

// The current layer's grips while resizing, else the moving cursor over a
// layer that can be picked.
void LayerHoverCursor(TImagingView& v, TIMMouseInteract mode, const TIMPointer& p) {
  TIMLayer* current = v.CurrentLayer();
  const TIMGrip grip =
      mode.contains(miResizeLayers) && current != nullptr && !current->Pinned ? v.LayerGripAt(p.X, p.Y) : imNone;
  if (grip == imNone) {
    const int32_t under = v.FindLayerAt(p.X, p.Y, true);
    if (mode.contains(miMoveLayers) && under >= 0 && !v.Layers[size_t(under)]->Pinned)
      v.SetTempCursor(kCursorMove);
    else
      v.RestoreCursor();
  } else if (grip != imRotationCenter) {
    v.SetTempCursor(GripCursor(grip));
  }
}

void HoverCursor(TImagingView& v, TIMMouseInteract mode, const TIMPointer& p) {
  if (mode.contains(miSelect) || mode.contains(miSelectPolygon) || mode.contains(miSelectCircle) ||
      mode.contains(miSelectMagicWand) || mode.contains(miSelectLasso))
    SelectionHoverCursor(v, p);
  else if (mode.contains(miRotateLayers))
    RotationHoverCursor(v, p);
  else if (mode.contains(miResizeLayers) || mode.contains(miMoveLayers))
    LayerHoverCursor(v, mode, p);
}

// An open polygon: the rubber line follows the mouse (snapped with Alt);
// the point it ends at.
TPoint FollowRubberLine(TImagingView& v, const TIMPointer& p) {
  v.DrawRubberLine();
  const TPoint last = SnapPolygonEdge(v, p.Clamped, p.Square);
  v.LastMousePos = last;
  v.DrawRubberLine();
  v.DoSelectionChanging();
  return last;
}

}  // namespace

TPoint TImagingView::ClampToCurrentLayer(int32_t X, int32_t Y) { return ClampToLayer(*this, X, Y); }
TPoint TImagingView::ClampToShownImage(int32_t X, int32_t Y) { return ClampToShown(*this, X, Y); }

// A window system reports the release at the point the button came up,
// and may report no move there before it (moves are merged, or the
// release arrives in the same batch): the gesture must still end there.
void TImagingView::DragToRelease(TShiftState Shift, int32_t X, int32_t Y) {
  if (!LeftButtonHeld || (X == PrevRawMousePos.X && Y == PrevRawMousePos.Y)) return;
  MouseMove(Shift | ssLeft, X, Y);
}

void TImagingView::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TIMView::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) LeftButtonHeld = true;
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr && form->Visible() && CanFocus() && !Focused()) SetFocus();
  SavedZoomFilter = GetZoomFilter();
  if (Button == mbRight && (Shift & ssLeft) != 0) return;
  const TIMMouseInteract mi = mouseInteract_;
  if (Button != mbLeft && !mi.contains(miZoom)) return;
  if (!mi.contains(miScroll) && DelayZoomFilter && GetZoomFilter() != rfNone) {
    // Dragging shows the plain zoom; the filter comes back at button up.
    zoomFilter_ = rfNone;
    BackBufferDirty = true;
  }
  EnterClientSelectionBase();
  const TIMPointer p = PointerAt(*this, Button, Shift, X, Y);
  StorePress(*this, p);
  if (Button == mbLeft) {
    gesture_.reset(MakeGesture(*this, mi, p).release());
    if (gesture_) gesture_->Press(p);
  }
  LeaveClientSelectionBase();
}

void TImagingView::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TIMView::MouseMove(Shift, X, Y);
  EnterClientSelectionBase();
  const TIMPointer p = PointerAt(*this, mbLeft, Shift, X, Y);
  TPoint last = p.Clamped;
  // The held button of the message decides, not the capture now: the
  // capture ends when the release is reported, before the moves queued
  // ahead of it are handled.
  const bool captured = LeftButtonHeld && (Shift & ssLeft) != 0;
  if (captured) {
    if (gesture_) gesture_->Drag(p);
  } else if (!PolygonDrawing || LassoDrawing) {
    HoverCursor(*this, mouseInteract_, p);
  } else {
    last = FollowRubberLine(*this, p);
  }
  TIMLayer* current = CurrentLayer();
  if (current != nullptr && SelectionMask && !SelectionMask->IsEmpty() &&
      SelectionMask->IsPointSelected(current->ScreenToLayerX(p.Clamped.X), current->ScreenToLayerY(p.Clamped.Y)))
    DoMouseInSel();
  LastMousePos = last;
  PrevMousePos = p.Clamped;
  PrevRawMousePos = TPoint{X, Y};
  LeaveClientSelectionBase();
}

void TImagingView::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbLeft) DragToRelease(Shift, X, Y);
  TIMView::MouseUp(Button, Shift, X, Y);
  if (!InteractionHint.Text.empty()) {
    SetInteractionHint("", 0, 0, "");
    Invalidate();
  }
  const TIMPointer p = PointerAt(*this, Button, Shift, X, Y);
  EnterClientSelectionBase();
  bool changed = false;
  // A click is an up where the clamped down was: a click outside the
  // current layer does not zoom.
  const bool click = X == DownPoint.X && Y == DownPoint.Y;
  if (mouseInteract_.contains(miZoom) && click && !IsEmpty()) {
    ZoomByClick(*this, p);
    PolygonDrawing = false;
  } else if (Button == mbLeft && gesture_) {
    changed = gesture_->Release(p);
  }
  if (Button == mbLeft) {
    // Every drag of the left button ends here, whatever ended it.
    LeftButtonHeld = false;
    if (SelectionMaskMoving) {
      SelectionMask->Clear();
      UpdateSelectionMask();
      SelectionMaskMoving = false;
    }
    if (gesture_) gesture_->Finish();
    gesture_.reset();
    MovingLayer = RotatingLayer = MovingPivot = -1;
    LayerGripDragging = imNone;
    RectDragging = false;
    EllipseDragging = false;
    GripDragging = imNone;
    SelectionMoving = -1;
  }
  if (zoomFilter_ != SavedZoomFilter) {
    zoomFilter_ = SavedZoomFilter;
    BackBufferDirty = true;
    Invalidate();
  }
  LeaveClientSelectionBase();
  // Fired last, so that the user's handler sees the SelectionBase chosen,
  // as every other selection event does.
  if (changed) DoSelectionChange();
}

// ---------------------------------------------------------------------------
// Keys: Shift shows the adding variants of the two cross cursors.

void TImagingView::KeyDown(uint16_t& Key, TShiftState Shift) {
  TIMView::KeyDown(Key, Shift);
  if ((Shift & ssShift) == 0 || !EnableMultiSelection || ShownCursor != GetCursor()) return;
  if (GetCursor() == kCursorCross)
    SetTempCursor(kCursorCrossAdd);
  else if (GetCursor() == kCursorCross2)
    SetTempCursor(kCursorCross2Add);
}

void TImagingView::KeyUp(uint16_t& Key, TShiftState Shift) {
  TIMView::KeyUp(Key, Shift);
  if ((Shift & ssShift) == 0 && EnableMultiSelection) RestoreCursor();
}

void TImagingView::KeyPress(uint32_t& Key) { TIMView::KeyPress(Key); }
