// Mouse and keyboard on the display control: the gestures of every
// interaction mode, cursors, hints and the layer grips.
#include "imaging/view/imagingview.h"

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


// Layer frames and grips drawn over the composed picture.
void TImagingView::DrawLayerBox(TIMBitmap& Dest, int32_t Index) {}
void TImagingView::DrawLayerGrips(TIMBitmap& Dest, int32_t Index) {}
void TImagingView::DrawRotationGrip(TIMBitmap& Dest, int32_t Index) {}
void TImagingView::GreyOutsideLayer(TIMBitmap& Dest, int32_t Index) {}
