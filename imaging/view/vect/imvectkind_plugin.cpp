// Plug-in objects: the record's plug-in draws in the rectangle and takes
// the keys and the mouse while it is selected or under the mouse.
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "imaging/view/vect/imvectkinds.h"

namespace {

void DrawPlugin(TImagingVect&, TIMVDrawContext& C, TIMVItemRecord& R, ObjectHandle) {
  SetObjectBrush(C, R);
  if (R.Plugin) {
    R.Plugin->Draw(*C.Dest, C.X1, C.Y1, C.X2, C.Y2, C.ZX, C.ZY, C.DrawingAlpha);
    // What a plug-in draws is its own affair; its box is what it covers.
    ExtendByBox(R.DrawnBounds, C);
  }
}

}  // namespace

TIMVPluginObject* RecordPlugin(const TIMVItemRecord& R) { return R.Kind == vikPlugin ? R.Plugin.get() : nullptr; }

extern constinit const TIMVKindDesc kPluginKind{
    .Kind = vikPlugin,
    .Name = "plug-in",
    .Gesture = TIMVGesture::Rect,
    .Copies = TIMVCopies::Text,
    .RecordParts = kRecText | kRecPlugin,
    .CreatedBy = viCreatePlugin,
    .CreationRank = 100,
    .Draw = DrawPlugin,
    .Distance = FilledRectDistance,
};
