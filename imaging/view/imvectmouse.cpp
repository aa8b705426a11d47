// Editing the vector objects with the mouse: creating, selecting, moving
// and resizing by grips, and editing a polyline's points.
#include "imaging/view/imvect.h"

void TImagingVect::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TImagingView::MouseDown(Button, Shift, X, Y);
}

void TImagingVect::MouseMove(TShiftState Shift, int32_t X, int32_t Y) { TImagingView::MouseMove(Shift, X, Y); }

void TImagingVect::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TImagingView::MouseUp(Button, Shift, X, Y);
}

void TImagingVect::SelectByClick(TShiftState, int32_t, int32_t, bool) {}

void TImagingVect::CancelDrag() {}

void TImagingVect::ShiftDragPoints(int32_t DX, int32_t DY) { TImagingView::ShiftDragPoints(DX, DY); }

void TImagingVect::SelectRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Operation) {
  TImagingView::SelectRect(X1, Y1, X2, Y2, Operation);
}

void TImagingVect::AddSelectionPoint(int32_t X, int32_t Y) { TImagingView::AddSelectionPoint(X, Y); }
