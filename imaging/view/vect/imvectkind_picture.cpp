// Pictures: a slot of the shared pictures stretched over the rectangle,
// with an optional border; without a picture, a crossed box.
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "imaging/view/vect/imvectkinds.h"

namespace {

void DrawPicture(TImagingVect& V, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetObjectBrush(C, R);
  V.DrawBitmapObject(C, R);
}

}  // namespace

extern constinit const TIMVKindDesc kPictureKind{
    .Kind = vikBitmap,
    .Name = "picture",
    .Gesture = TIMVGesture::PictureRect,
    .Picture = TIMVPicture::Always,
    .DrawsInBox = true,
    .CoversZoomedPixels = true,
    .PictureAlpha = true,
    .RecordParts = kRecPicture,
    .CreatedBy = viCreateBitmap,
    .CreationRank = 60,
    .Draw = DrawPicture,
    .Distance = FilledRectDistance,
};
