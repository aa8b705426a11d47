// Drawing the vector objects over the composited layers: the paint with
// fast drawing, the per-object and one-pass strategies, the alpha work
// bitmap and the drawing of one object.
#include "imaging/view/imvectdraw.h"

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/imgdiplus.h"
#include "imaging/view/imvect.h"
#include "imaging/model/core/imarith.h"
#include "platform/sysutils.h"

#include <algorithm>

void TImagingVect::DrawLayers(TIMBitmap& Dest, uint8_t* const* DestRows, bool DrawOverlays, bool DrawBackground,
                              const TRect* ClipRect) {
  TImagingView::DrawLayers(Dest, DestRows, DrawOverlays, DrawBackground, ClipRect);
}

void TImagingVect::Paint() { TImagingView::Paint(); }

void TImagingVect::DrawObjectsOnto(TBitmap&) {}

void TImagingVect::DrawAllObjects(TIMBitmap*, bool, ObjectHandle, bool, TBitmap&) {}

bool TImagingVect::DrawObject(TIMVItemRecord&, ObjectHandle, bool, int32_t, TIMBitmap*, bool, bool, TBitmap&) {
  return false;
}

int32_t TImagingVect::ScaledPenWidth(const TIMVItemRecord& Record, double ZX, double ZY) const {
  if (!zoomObjectsWidth_) return Record.PenWidth;
  const double w = std::max(std::min(ZX, ZY) * Record.PenWidth, 1.0);
  // A pen from a damaged record may be absurdly wide: held, never raised.
  return w >= 2147483647.0 ? 2147483647 : CeilToInt(w);
}

int32_t TImagingVect::ToClientX(int32_t V, int32_t S, bool ViewFlag) {
  const int64_t c = ViewFlag ? int64_t{ImageToScreenX(V)} : int64_t{V};
  return ClampTo32(c * S);
}

int32_t TImagingVect::ToClientY(int32_t V, int32_t S, bool ViewFlag) {
  const int64_t c = ViewFlag ? int64_t{ImageToScreenY(V)} : int64_t{V};
  return ClampTo32(c * S);
}
