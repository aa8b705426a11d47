// The kind drawers of lines, boxes, bitmaps and polylines, and the plain
// bitmap helpers (the AND box, the bitmap border).
#include "imaging/view/imvect.h"
#include "imaging/view/imvectdraw.h"

void TImagingVect::DrawLineEnd(TIMVDrawContext&, TIMVItemRecord&, TPoint, TPoint, int32_t, int32_t, int32_t) {}

void TImagingVect::DrawBitmapObject(TIMVDrawContext&, TIMVItemRecord&) {}

void AndFillRect(TBitmap&, int32_t, int32_t, int32_t, int32_t, TColor) {}
