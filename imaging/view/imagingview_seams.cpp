// What painting, selections, mouse interaction, transitions and the
// navigator give the display control, in the form they take until those
// parts fill them in: each keeps the view consistent and draws nothing.
#include "imaging/view/imagingview.h"

// ---- Painting ----

// Without a window there is nothing to paint on.
void TImagingView::Paint() {
  if (!HasParentWindow()) return;
  if (!CursorApplied) {
    CursorApplied = true;
    TControl::Cursor = userCursor_;
  }
  if (OnPaint) OnPaint(this);
}

void TImagingView::DrawLayers(TIMBitmap& Dest, uint8_t* const* DestRows, bool DrawOverlays, bool DrawBackground,
                              const TRect* ClipRect) {}
void TImagingView::PaintToCanvas(const TRect& Rect) {}
void TImagingView::PaintBackgroundTo(TCanvas& ACanvas) {}
void TImagingView::DrawVersionText() {}

void TImagingView::SetChessboardStyle(int32_t Size, TBrushStyle BrushStyle) {
  ChessboardSize = Size;
  ChessboardBrushStyle = BrushStyle;
}

// ---- Selections ----

void TImagingView::SelectRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Operation) {}
void TImagingView::AddSelectionPoint(int32_t X, int32_t Y) {}
void TImagingView::UpdateSelectionMask() {}
void TImagingView::EndPolygonSelection(bool KeepMask) {}
void TImagingView::DeSelect() { Selected = false; }
void TImagingView::DrawSelection() {}
void TImagingView::PushSelection() {}
void TImagingView::PopSelection(int32_t Placement) {}
void TImagingView::SelectionTimerTick(TObject* Sender) {}

int32_t TImagingView::CreatePolygon(TColor Color1, TColor Color2, bool Sizeable, bool Animated) {
  auto p = std::make_unique<TIMSelectionPolygon>();
  p->Color1 = Color1;
  p->Color2 = Color2;
  p->Sizeable = Sizeable ? 1 : 0;
  p->Animated = Animated ? 1 : 0;
  SelectionPolygons.push_back(std::move(p));
  return static_cast<int32_t>(SelectionPolygons.size()) - 1;
}

// ---- Interaction ----

void TImagingView::SetMouseInteract(TIMMouseInteract Value) { mouseInteract_ = Value; }
void TImagingView::ShiftDragPoints(int32_t DX, int32_t DY) {}

void TImagingView::SetInteractionHint(const std::string& Text, int32_t X, int32_t Y, const std::string& Template) {
  InteractionHint = TIMInteractionHint{Text, X, Y, Template};
}

void TImagingView::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TIMView::MouseDown(Button, Shift, X, Y);
}
void TImagingView::MouseMove(TShiftState Shift, int32_t X, int32_t Y) { TIMView::MouseMove(Shift, X, Y); }
void TImagingView::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TIMView::MouseUp(Button, Shift, X, Y);
}
void TImagingView::KeyDown(uint16_t& Key, TShiftState Shift) { TIMView::KeyDown(Key, Shift); }
void TImagingView::KeyUp(uint16_t& Key, TShiftState Shift) { TIMView::KeyUp(Key, Shift); }
void TImagingView::KeyPress(uint32_t& Key) { TIMView::KeyPress(Key); }

// ---- Transitions and the navigator ----

void TImagingView::StopTransition() {}
bool TImagingView::TransitionRunning() { return false; }

void TImagingView::SetNavigator(TImagingView* View) {
  if (Navigator == View) return;
  if (Navigator != nullptr) RemoveFreeNotification(Navigator);
  Navigator = View;
  if (Navigator != nullptr) FreeNotification(Navigator);
}

void TImagingView::UpdateNavigator() {}
