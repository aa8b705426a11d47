// Drawing rulers (dimension lines and scales) and angles.
#include "imaging/view/imvect.h"
#include "imaging/view/imvectdraw.h"

void TImagingVect::DrawRuler(TIMCanvas&, TPoint, TPoint, const TLogFont*, double, double, uint8_t, int32_t, TColor,
                             uint8_t, double, TRect&) {}

void TImagingVect::DrawAngle(TIMVDrawContext&, TIMVItemRecord&) {}
