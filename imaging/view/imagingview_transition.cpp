// The display control's side of transition effects.
#include "imaging/view/imagingview.h"

void TImagingView::StopTransition() {}
bool TImagingView::TransitionRunning() { return false; }
