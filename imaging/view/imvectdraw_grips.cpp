// Grips of the selected objects and the handles of a polyline's points.
#include "imaging/view/imvect.h"

void TImagingVect::DrawGrip(TCanvas&, TIMCanvas&, int32_t, int32_t) {}

void TImagingVect::DrawObjectGrips(TCanvas&, TIMVItemRecord&) {}

void TImagingVect::DrawSelectionGrips(TCanvas&) {}

void TImagingVect::DrawPolylineHandles(TCanvas&) {}
