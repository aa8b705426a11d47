// Selections on the display control: outline records, the selection mask,
// the marching ants and the selection stream.
#include "imaging/view/imagingview.h"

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
