// Services of the display control: its own I/O and processing components,
// the alpha channel, the legacy bitmap and the navigator.
#include "imaging/view/imagingview.h"

void TImagingView::SetNavigator(TImagingView* View) {
  if (Navigator == View) return;
  if (Navigator != nullptr) RemoveFreeNotification(Navigator);
  Navigator = View;
  if (Navigator != nullptr) FreeNotification(Navigator);
}

void TImagingView::UpdateNavigator() {}
