// Drawing the texts of the vector objects: the label box of a labelled
// line, straight and curved texts, and memos through a lent text control.
#include "imaging/view/imvect.h"
#include "imaging/view/imvectdraw.h"

void TImagingVect::DrawLabelBox(TIMVDrawContext&, TIMVItemRecord&) {}

void TImagingVect::DrawTextObject(TIMVDrawContext&, TIMVItemRecord&, ObjectHandle) {}

void TImagingVect::DrawMemoObject(TIMVDrawContext&, TIMVItemRecord&, ObjectHandle) {}
