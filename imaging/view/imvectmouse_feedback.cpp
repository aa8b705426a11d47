// What the mouse editing draws while a gesture runs: XOR outlines, the live
// ruler and the live angle.
#include "imaging/view/imvect.h"

void TImagingVect::DrawLiveRuler() {}

void TImagingVect::DrawLiveAngle() {}
