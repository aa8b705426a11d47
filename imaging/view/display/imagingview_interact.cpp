// Mouse and keyboard on the display control: which interaction modes may be
// combined, the gestures of every mode on button down, move and up, zoom
// clicks, scrolling at the border, cursors and hints. The layer grips live
// in imagingview_interact_layers.cpp.
#include "imaging/view/display/imagingview.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "imaging/view/display/imlayer.h"
#include "platform/formatting.h"
#include "platform/sysutils.h"
#include "platform/ui/cursors.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"

namespace {

constexpr TCursor kCursorHand = 1782;
constexpr TCursor kCursorCross = 1785;
constexpr TCursor kCursorCrossAdd = 1791;
constexpr TCursor kCursorCross2 = 1793;
constexpr TCursor kCursorCross2Add = 1794;
constexpr TCursor kCursorMove = 1790;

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

bool IsBreak(const TPoint& p) { return p.X == SelectionBreak && p.Y == SelectionBreak; }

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

bool SameMode(TIMMouseInteract a, TIMMouseInteract b) { return a.bits() == b.bits(); }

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
  // Bits 11 to 15 belong to subclasses and are always kept.
  constexpr uint16_t kFreeBits = 0xF800;
  TIMMouseInteract result = Value;
  for (const Rule& rule : rules) {
    if (!rule.applies) continue;
    result = TIMMouseInteract{static_cast<uint16_t>(Value.bits() & (rule.keep.bits() | kFreeBits))};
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
// Mouse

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

std::string Decimal(long double value) { return FloatToStr(value, DefaultFormatSettings()); }

}  // namespace

TPoint TImagingView::ClampToCurrentLayer(int32_t X, int32_t Y) { return ClampToLayer(*this, X, Y); }
TPoint TImagingView::ClampToShownImage(int32_t X, int32_t Y) { return ClampToShown(*this, X, Y); }

// The client position of the current layer's rotation centre.
static TPoint PivotClientPoint(TImagingView& v) {
  std::array<TRect, 9> boxes;
  v.GetLayerGripRects(v.LayersCurrent, boxes);
  return TPoint{static_cast<int32_t>((int64_t{boxes[8].Left} + boxes[8].Right) / 2),
                static_cast<int32_t>((int64_t{boxes[8].Top} + boxes[8].Bottom) / 2)};
}

void TImagingView::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TIMView::MouseDown(Button, Shift, X, Y);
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
  const TPoint c = ClampToLayer(*this, X, Y);
  DownPoint = c;
  DownPointShown = ClampToShown(*this, X, Y);
  LastMousePos = c;
  PrevMousePos = c;
  PrevRawMousePos = TPoint{X, Y};
  DownViewOrigin = TPoint{ViewX, ViewY};
  DownPointCount = GetSelectionPointCount();
  const bool adding = (Shift & ssShift) != 0 && EnableMultiSelection;
  const bool square = (Shift & ssAlt) != 0 || ForceSquareSelection;

  if (Button == mbLeft) {
    if (mi.contains(miSelectPolygon) || mi.contains(miSelectLasso)) {
      LayersFixRotations(-1);
      DoBeforeSelectionChange();
      SelectionMoving = SelectionMoveAt(c.X, c.Y, Shift);
      if (SelectionMoving != 0) {
        TPoint p = c;
        const TIMSelectionPolygon& polygon = SelectionPolygon();
        TIMLayer* layer = CurrentLayer();
        if (square && layer != nullptr && !polygon.Points.empty() && !IsBreak(polygon.Points.back())) {
          const TPoint last{layer->LayerToScreenX(polygon.Points.back().X), layer->LayerToScreenY(polygon.Points.back().Y)};
          p = SnapEdge(last, p);
        }
        if (!PolygonDrawing) {
          if (adding)
            AddSelectionBreak();
          else
            DeSelect();
        }
        AddSelectionPointNoPaint(p.X, p.Y);
        LastMousePos = p;
        PolygonDrawing = true;
        LassoDrawing = mi.contains(miSelectLasso);
        DoSelectionChanging();
      }
    } else if (mi.contains(miSelect)) {
      LayersFixRotations(-1);
      DoBeforeSelectionChange();
      GripDragging = SelectionGripAtShift(X, Y, Shift);
      if (GripDragging == imNone) SelectionMoving = SelectionMoveAt(c.X, c.Y, Shift);
      if (GripDragging == imNone && SelectionMoving != 0) {
        RectDragging = true;
        if (SelectionAspectRatio == 0) SelectRectDrag(c.X, c.Y, Shift);
      }
      if (GripDragging != imNone) {
        const TIMSelectionPolygon& polygon = SelectionPolygon();
        GripStartBox = TRect{polygon.X1, polygon.Y1, polygon.X2, polygon.Y2};
      }
      DoSelectionChanging();
    } else if (mi.contains(miSelectZoom)) {
      RectDragging = true;
      DoSelectionChanging();
      PushSelection();
    } else if (mi.contains(miSelectCircle)) {
      LayersFixRotations(-1);
      DoBeforeSelectionChange();
      SelectionMoving = SelectionMoveAt(c.X, c.Y, Shift);
      if (SelectionMoving != 0) {
        EllipseDragging = true;
        ShowSelection(false);
        if (SelectionAspectRatio == 0) SelectCircle(c.X, c.Y, Shift);
      }
      DoSelectionChanging();
    } else if (mi.contains(miSelectMagicWand)) {
      LayersFixRotations(-1);
      DoBeforeSelectionChange();
      SelectionMoving = SelectionMoveAt(c.X, c.Y, Shift);
    } else if (mi.contains(miMoveLayers) || mi.contains(miResizeLayers) || mi.contains(miRotateLayers)) {
      LayerUndoSaved = false;
      TIMGrip grip = mi.contains(miResizeLayers) ? LayerGripAt(X, Y) : imNone;
      // The rotation centre is no grip of its own here: it is not drawn
      // while resizing, and a press there must still pick the layer.
      if (grip == imRotationCenter) grip = imNone;
      TIMLayer* current = CurrentLayer();
      if (grip != imNone && current != nullptr) {
        LayersFixRotations(-1);
        LayerGripDragging = grip;
        LayerRectAtDown = current->ClientRect;
        LayerFrameAtDown = current->FramePoints;
      } else if (mi.contains(miMoveLayers) || mi.contains(miRotateLayers)) {
        if (mi.contains(miRotateLayers) && LayerGripAt(X, Y) == imRotationCenter) {
          MovingPivot = LayersCurrent;
        } else if (mi.contains(miRotateLayers) && current != nullptr && !IsPointInLayer(X, Y, LayersCurrent)) {
          RotatingLayer = LayersCurrent;
        } else {
          const int32_t found = FindLayerAt(X, Y, true);
          MovingLayer = found;
          if (found >= 0) {
            SetCurrentLayer(found);
            DoLayerNotify(LayersCurrent, imlSelected);
            if (!Layers[size_t(found)]->Pinned) SetTempCursor(kCursorMove);
          }
        }
      }
    }
    if (mi.contains(miScroll) && HasScrollRange()) SetTempCursor(kCursorHand);
  }
  LeaveClientSelectionBase();
}

void TImagingView::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TIMView::MouseMove(Shift, X, Y);
  EnterClientSelectionBase();
  const TPoint c = ClampToLayer(*this, X, Y);
  TPoint last = c;
  const TIMMouseInteract mi = mouseInteract_;
  const bool square = (Shift & ssAlt) != 0 || ForceSquareSelection;
  const bool captured = WindowHandle() != 0 && GetCapture() == WindowHandle() && (Shift & ssLeft) != 0;
  TIMLayer* current = CurrentLayer();

  if (captured) {
    if (mi.contains(miScroll)) {
      SetScrollPosition(
          TruncClamp32(DownViewOrigin.X - static_cast<long double>(TruncClamp32((static_cast<long double>(X) - DownPoint.X) * MouseScrollRatio))),
          TruncClamp32(DownViewOrigin.Y - static_cast<long double>(TruncClamp32((static_cast<long double>(Y) - DownPoint.Y) * MouseScrollRatio))));
    } else if (GripDragging != imNone) {
      AutoScrollAtBorder();
      GripDragging = ResizeSelectionByGrip(GripDragging, c.X, c.Y, square || SelectionAspectRatio > 0);
      DoSelectionChanging();
    } else if (SelectionMoving != 0) {
      if (RectDragging) {
        SelectRectDrag(c.X, c.Y, Shift);
      } else if (PolygonDrawing) {
        AutoScrollAtBorder();
        Paint();
        DrawRubberLine();
        if (current != nullptr && current->Bitmap != nullptr) {
          const int32_t bx = std::clamp(current->ScreenToLayerX(c.X), 0, current->Bitmap->Width());
          const int32_t by = std::clamp(current->ScreenToLayerY(c.Y), 0, current->Bitmap->Height());
          AddPolygonPoint(SelectionPolygon(), bx, by);
        }
        DrawSelection();
        DoSelectionChanging();
      } else if (EllipseDragging) {
        SelectCircle(c.X, c.Y, Shift);
      } else if (MovingLayer >= 0 && MovingLayer < GetLayerCount() && !Layers[size_t(MovingLayer)]->Pinned) {
        TIMLayer& layer = *Layers[size_t(MovingLayer)];
        if (LayersAutoUndo && !LayerUndoSaved) {
          GetProcComponent().SaveUndo(imuLayer);
          LayerUndoSaved = true;
        }
        layer.OffsetX = static_cast<int32_t>(std::clamp<int64_t>(
            int64_t{layer.OffsetX} + ScreenToImageX(X) - ScreenToImageX(PrevRawMousePos.X), INT32_MIN, INT32_MAX));
        layer.OffsetY = static_cast<int32_t>(std::clamp<int64_t>(
            int64_t{layer.OffsetY} + ScreenToImageY(Y) - ScreenToImageY(PrevRawMousePos.Y), INT32_MIN, INT32_MAX));
        SetInteractionHint("X=" + std::to_string(layer.OffsetX) + " Y=" + std::to_string(layer.OffsetY), X, Y,
                           "X=000 Y=000");
        Update();
        DoLayerNotify(LayersCurrent, imlMoving);
      } else if (MovingPivot >= 0 && MovingPivot < GetLayerCount()) {
        TIMLayer& layer = *Layers[size_t(MovingPivot)];
        const int32_t bw = layer.Bitmap ? layer.Bitmap->Width() : 0, bh = layer.Bitmap ? layer.Bitmap->Height() : 0;
        if (bw > 0) layer.PivotX = static_cast<double>(layer.ScreenToLayerX(X)) / bw;
        if (bh > 0) layer.PivotY = static_cast<double>(layer.ScreenToLayerY(Y)) / bh;
        SetInteractionHint("X=" + std::to_string(TruncClamp32(static_cast<long double>(layer.GetWidth()) * layer.PivotX)) +
                               " Y=" + std::to_string(TruncClamp32(static_cast<long double>(layer.GetHeight()) * layer.PivotY)),
                           X, Y, "X=000 Y=000");
        Update();
      } else if (RotatingLayer >= 0 && RotatingLayer < GetLayerCount() && !Layers[size_t(RotatingLayer)]->Pinned) {
        TIMLayer& layer = *Layers[size_t(RotatingLayer)];
        if (LayersAutoUndo && !LayerUndoSaved) {
          GetProcComponent().SaveUndo(imuFullLayer);
          LayerUndoSaved = true;
        }
        long double dx = (static_cast<long double>(ScreenToImageX(X)) - ScreenToImageX(PrevRawMousePos.X)) / 4;
        long double dy = (static_cast<long double>(ScreenToImageY(Y)) - ScreenToImageY(PrevRawMousePos.Y)) / 4;
        const TPoint centre = PivotClientPoint(*this);
        if (X > centre.X) dy = -dy;
        if (Y < centre.Y) dx = -dx;
        layer.SetAngle(static_cast<double>(layer.Angle + dx + dy));
        SetInteractionHint(Decimal(layer.Angle) + "\u00B0", X, Y, "0000\u00B0");
        Update();
        DoLayerNotify(LayersCurrent, imlRotating);
      } else if (LayerGripDragging != imNone && current != nullptr && !current->Pinned) {
        if (LayersAutoUndo && !LayerUndoSaved) {
          GetProcComponent().SaveUndo(imuLayer);
          LayerUndoSaved = true;
        }
        AutoScrollAtBorder();
        ResizeLayerByGrip(X, Y, square);
        SetInteractionHint(std::to_string(current->GetWidth()) + " x " + std::to_string(current->GetHeight()), X, Y,
                           "0000 x 0000");
        Update();
        DoLayerNotify(LayersCurrent, imlResizing);
      }
    } else {
      // The selection is being dragged.
      if (GetSelectionOptions().contains(imsoCanScroll)) AutoScrollAtBorder();
      if (current != nullptr)
        MoveSelectionBy(current->ScreenToLayerX(c.X) - current->ScreenToLayerX(PrevMousePos.X),
                        current->ScreenToLayerY(c.Y) - current->ScreenToLayerY(PrevMousePos.Y),
                        GetSelectionOptions().contains(imsoCutBorders));
      DoSelectionChanging();
    }
  } else if (!PolygonDrawing || LassoDrawing) {
    const bool selecting = mi.contains(miSelect) || mi.contains(miSelectPolygon) || mi.contains(miSelectCircle) ||
                           mi.contains(miSelectMagicWand) || mi.contains(miSelectLasso);
    if (selecting) {
      const TIMGrip grip = SelectionGripAtShift(X, Y, Shift);
      DoMouseInResizingGrip(grip);
      if (grip != imNone) {
        SetTempCursor(GripCursor(grip));
      } else if (SelectionMoveAt(c.X, c.Y, Shift) == 0) {
        SetTempCursor(kCursorMove);
      } else if ((Shift & ssShift) != 0 && EnableMultiSelection && GetCursor() == kCursorCross) {
        SetTempCursor(kCursorCrossAdd);
      } else if ((Shift & ssShift) != 0 && EnableMultiSelection && GetCursor() == kCursorCross2) {
        SetTempCursor(kCursorCross2Add);
      } else {
        RestoreCursor();
      }
    } else if (mi.contains(miRotateLayers)) {
      if (current != nullptr && IsPointInLayer(X, Y, LayersCurrent)) {
        RestoreCursor();
      } else if (current != nullptr) {
        const TPoint centre = PivotClientPoint(*this);
        if (X < centre.X && Y < centre.Y) SetTempCursor(1814);
        else if (X < centre.X && Y > centre.Y) SetTempCursor(1811);
        else if (X > centre.X && Y < centre.Y) SetTempCursor(1812);
        else if (X > centre.X && Y > centre.Y) SetTempCursor(1813);
      }
    } else if (mi.contains(miResizeLayers) || mi.contains(miMoveLayers)) {
      const TIMGrip grip = mi.contains(miResizeLayers) && current != nullptr && !current->Pinned ? LayerGripAt(X, Y) : imNone;
      if (grip == imNone) {
        const int32_t under = FindLayerAt(X, Y, true);
        if (mi.contains(miMoveLayers) && under >= 0 && !Layers[size_t(under)]->Pinned)
          SetTempCursor(kCursorMove);
        else
          RestoreCursor();
      } else if (grip != imRotationCenter) {
        SetTempCursor(GripCursor(grip));
      }
    }
  } else {
    // A polygon is open: the rubber line follows the mouse.
    DrawRubberLine();
    TIMLayer* layer = CurrentLayer();
    const TIMSelectionPolygon& polygon = SelectionPolygon();
    if (square && layer != nullptr && !polygon.Points.empty() && !IsBreak(polygon.Points.back())) {
      const TPoint from{layer->LayerToScreenX(polygon.Points.back().X), layer->LayerToScreenY(polygon.Points.back().Y)};
      last = SnapEdge(from, c);
    }
    LastMousePos = last;
    DrawRubberLine();
    DoSelectionChanging();
  }

  if (current != nullptr && SelectionMask && !SelectionMask->IsEmpty() &&
      SelectionMask->IsPointSelected(current->ScreenToLayerX(c.X), current->ScreenToLayerY(c.Y)))
    DoMouseInSel();
  LastMousePos = last;
  PrevMousePos = c;
  PrevRawMousePos = TPoint{X, Y};
  LeaveClientSelectionBase();
}

void TImagingView::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TIMView::MouseUp(Button, Shift, X, Y);
  if (!InteractionHint.Text.empty()) {
    SetInteractionHint("", 0, 0, "");
    Invalidate();
  }
  const TPoint c = ClampToLayer(*this, X, Y);
  EnterClientSelectionBase();
  bool changed = false;
  const TIMMouseInteract mi = mouseInteract_;
  const bool adding = (Shift & ssShift) != 0 && EnableMultiSelection;
  const bool moved = c.X != DownPoint.X || c.Y != DownPoint.Y;
  // A click is an up where the clamped down was: a click outside the
  // current layer does not zoom.
  const bool click = X == DownPoint.X && Y == DownPoint.Y;

  if (mi.contains(miZoom) && click && !IsEmpty()) {
    if (Button == mbLeft) {
      if (mi.contains(miScroll)) RestoreCursor();
      double z = ZoomInStep(ZoomX);
      DoZoomIn(z);
      if (z != ZoomX || z != ZoomY) ZoomAt(X, Y, z, false);
    } else if (Button == mbRight) {
      double z = ZoomOutStep(ZoomX);
      DoZoomOut(z);
      if (z != ZoomX || z != ZoomY) ZoomAt(X, Y, z, false);
    }
    PolygonDrawing = false;
  } else if (Button == mbLeft) {
    if (mi.contains(miScroll) && HasScrollRange()) {
      SetScrollPosition(
          TruncClamp32(DownViewOrigin.X - static_cast<long double>(TruncClamp32((static_cast<long double>(X) - DownPoint.X) * MouseScrollRatio))),
          TruncClamp32(DownViewOrigin.Y - static_cast<long double>(TruncClamp32((static_cast<long double>(Y) - DownPoint.Y) * MouseScrollRatio))));
      RestoreCursor();
    } else if (mi.contains(miSelectZoom)) {
      ZoomSelection(ZoomSelectionSameZoom, true);
      RectDragging = false;
      PopSelection(true, 1);
    } else if (mi.contains(miSelect)) {
      // A fixed-size rectangle is placed by the press itself: a click keeps it.
      const bool placed = RectDragging && SelectionAspectRatio == 0;
      if (moved || placed || GripDragging != imNone || SelectionMoving == 0) {
        if (RectDragging || GripDragging != imNone) {
          if (!adding) SelectionMask->Clear();
          UpdateSelectionMask();
        }
        RectDragging = false;
        GripDragging = imNone;
        SelectionMoving = -1;
        changed = true;
        Update();
      } else {
        DeSelect();
        changed = true;
      }
    } else if (mi.contains(miSelectCircle)) {
      if (!moved && SelectionMoving != 0 && SelectionAspectRatio != 0) {
        DeSelect();
      } else {
        if (EllipseDragging) {
          if (!adding) SelectionMask->Clear();
          UpdateSelectionMask();
        }
        EllipseDragging = false;
        SelectionMoving = -1;
        changed = true;
        Update();
      }
    } else if (mi.contains(miSelectPolygon)) {
      if (SelectionMoving == 0) {
        SelectionMoving = -1;
        changed = true;
      }
      Update();
    } else if (mi.contains(miSelectMagicWand)) {
      if (SelectionMoving != 0) {
        SetTempCursor(crHourGlass);
        SelectMagicWand(X, Y, adding ? 1 : 0);
        RestoreCursor();
      } else {
        SelectionMoving = -1;
      }
      changed = true;
      Update();
    } else if (mi.contains(miSelectLasso)) {
      if (!moved && SelectionMoving != 0) {
        DeSelect();
      } else {
        if (!adding) SelectionMask->Clear();
        UpdateSelectionMask();
        LassoDrawing = false;
        PolygonDrawing = false;
        changed = true;
        Update();
      }
    }
  }

  if (Button == mbLeft) {
    if (SelectionMaskMoving) {
      SelectionMask->Clear();
      UpdateSelectionMask();
      SelectionMaskMoving = false;
    }
    if (MovingLayer >= 0) {
      MovingLayer = -1;
      RestoreCursor();
      DoLayerNotify(LayersCurrent, imlMoved);
      Invalidate();
    }
    if (RotatingLayer >= 0) {
      RotatingLayer = -1;
      DoLayerNotify(LayersCurrent, imlRotated);
      Invalidate();
    }
    MovingPivot = -1;
    if (LayerGripDragging != imNone) {
      LayerGripDragging = imNone;
      DoLayerNotify(LayersCurrent, imlResized);
      Update();
    }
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
