// Texts and memos: a single-line text (straight or along a curve) and a
// formatted memo, each edited in place; a memo may draw a picture under
// its text. Their drawing is imvectdraw_text.cpp.
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "imaging/view/vect/imvectkinds.h"

namespace {

void DrawText(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H) {
  SetObjectBrush(C, R);
  V.DrawTextObject(C, R, H);
}

void DrawMemo(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle H) {
  SetObjectBrush(C, R);
  if (R.MemoHasBitmap != 0 && !C.DrawingAlpha) V.DrawBitmapObject(C, R);
  V.DrawMemoObject(C, R, H);
}

}  // namespace

extern constinit const TIMVKindDesc kTextKind{
    .Kind = vikText,
    .Name = "text",
    .Gesture = TIMVGesture::PictureRect,
    .Copies = TIMVCopies::Text,
    .Editor = TIMVEditor::Line,
    .TransparentViaWork = true,
    .RecordParts = kRecText,
    .CreatedBy = viCreateText,
    .CreationRank = 70,
    .Draw = DrawText,
    .Distance = FilledRectDistance,
};

extern constinit const TIMVKindDesc kMemoKind{
    .Kind = vikMemo,
    .Name = "memo",
    .Gesture = TIMVGesture::PictureRect,
    .Copies = TIMVCopies::Memo,
    .Editor = TIMVEditor::Memo,
    .Picture = TIMVPicture::WhenFlagged,
    .TransparentViaWork = true,
    .RecordParts = kRecMemo,
    .CreatedBy = viCreateMemo,
    .CreationRank = 80,
    .Draw = DrawMemo,
    .Distance = FilledRectDistance,
};
