// Zoom, scrolling, coordinates, fitting and the layout (Update) of the
// display control.
#include "imaging/view/imagingview.h"

int32_t TImagingView::GetClientAreaWidth() {
  if (OffscreenPaint) return Width();
  if (HasParentWindow()) return ClientWidth();
  return 50;
}

int32_t TImagingView::GetClientAreaHeight() {
  if (OffscreenPaint) return Height();
  if (HasParentWindow()) return ClientHeight();
  return 50;
}

void TImagingView::UpdateZoomMaps() {}
void TImagingView::UpdateVisibleSourceRect() {}
void TImagingView::UpdateDisplayRect() {}

void TImagingView::UpdateZoomFactors() {
  ZoomFactorX = ZoomX / 100;
  ZoomFactorInvX = 100 / ZoomX;
  ZoomFactorY = ZoomY / 100;
  ZoomFactorInvY = 100 / ZoomY;
}

int32_t TImagingView::SnapScreenX(int32_t X) { return X; }
int32_t TImagingView::SnapScreenY(int32_t Y) { return Y; }
int32_t TImagingView::ScreenToImageX(int32_t X) { return X; }
int32_t TImagingView::ScreenToImageY(int32_t Y) { return Y; }
int32_t TImagingView::ImageToScreenX(int32_t X) { return X; }
int32_t TImagingView::ImageToScreenY(int32_t Y) { return Y; }
void TImagingView::GetMaxViewXY(int32_t& MaxX, int32_t& MaxY) { MaxX = MaxY = 0; }
void TImagingView::SetScrollPosition(int32_t X, int32_t Y) {}
void TImagingView::SetViewX(int32_t X) {}
void TImagingView::SetViewY(int32_t Y) {}
bool TImagingView::HasScrollRange() { return false; }

void TImagingView::DoViewChange(int32_t Change) {
  if (OnViewChange) OnViewChange(this, Change);
  if (Navigator != nullptr) UpdateNavigator();
}

void TImagingView::SetZoom(double Percent) {}
void TImagingView::SetZoomX(double Percent) {}
void TImagingView::SetZoomY(double Percent) {}
void TImagingView::ApplyZoom(double Percent) {}
void TImagingView::ApplyZoomX(double Percent) {}
void TImagingView::ApplyZoomY(double Percent) {}
double TImagingView::CapZoom(double Percent, int32_t Size) { return Percent; }
void TImagingView::ZoomAt(int32_t X, int32_t Y, double Zoom, bool Center) {}
TPoint TImagingView::GetFrameMargins(bool UseFrameX, bool UseFrameY) { return TPoint{0, 0}; }
void TImagingView::GetFitZooms(double& ZoomW, double& ZoomH) { ZoomW = ZoomH = 100; }
double TImagingView::GetOptimalZoom() { return 100; }
double TImagingView::ChooseAutoZoom(int32_t W, int32_t H, int32_t AvailW, int32_t AvailH, bool Stretch, bool Shrink) {
  return 100;
}
void TImagingView::ZoomToFit() {}
void TImagingView::ZoomSelection(bool SameZoom, bool FireEvent) {}
void TImagingView::HScrollAction(int32_t Action, int32_t Position) {}
void TImagingView::VScrollAction(int32_t Action, int32_t Position) {}
void TImagingView::DoMouseWheelScroll(int32_t Delta, int32_t X, bool Ctrl, int32_t Y) {}

void TImagingView::Update() {
  if (UpdateBlockCount > 0 || !HasParentWindow()) return;
}

void TImagingView::SetScrollBars(TScrollStyle Value) { scrollBars_ = Value; }
void TImagingView::SetFlatScrollBars(bool Value) { flatScrollBars_ = Value; }
void TImagingView::WMHScroll(TMessage& Message) { TIMView::WMHScroll(Message); }
void TImagingView::WMVScroll(TMessage& Message) { TIMView::WMVScroll(Message); }
void TImagingView::WMMouseWheel(TMessage& Message) { TIMView::WMMouseWheel(Message); }
