// Editing the text of text and memo objects in place, and the control's
// keyboard and focus handling.
#include "imaging/view/imtextcontrol.h"
#include "imaging/view/imtextedit.h"
#include "imaging/view/imvect.h"

void TImagingVect::StartTextEdit() {}

void TImagingVect::EndTextEdit() {}

void TImagingVect::EndTextEditing() {
  EndTextEdit();
  EditedObject = -1;
}

void TImagingVect::UpdateTextEditor() {}

void TImagingVect::Update() {
  TImagingView::Update();
  UpdateTextEditor();
}

void TImagingVect::DoViewChange(int32_t Change) { TImagingView::DoViewChange(Change); }

void TImagingVect::KeyDown(uint16_t& Key, TShiftState Shift) { TImagingView::KeyDown(Key, Shift); }

void TImagingVect::WMKeyDown(TMessage& Message) { TImagingView::WMKeyDown(Message); }

void TImagingVect::WMGetDlgCode(TMessage& Message) { TImagingView::WMGetDlgCode(Message); }

void TImagingVect::WMSetFocus(TMessage& Message) { TImagingView::WMSetFocus(Message); }

void TImagingVect::WMKillFocus(TMessage& Message) { TImagingView::WMKillFocus(Message); }
