// Painting the display control: the back buffer, the layer compositor,
// the background styles and the overlays drawn over the picture.
#include "imaging/view/imagingview.h"

// Without a window there is nothing to paint on.
void TImagingView::Paint() {
  if (!HasParentWindow()) return;
  if (!CursorApplied) {
    CursorApplied = true;
    TControl::Cursor = userCursor_;
  }
  if (OnPaint) OnPaint(this);
}

void TImagingView::DrawLayers(TIMBitmap& Dest, uint8_t* const* DestRows, bool DrawOverlays, bool DrawBackground,
                              const TRect* ClipRect) {}
void TImagingView::PaintToCanvas(const TRect& Rect) {}
void TImagingView::PaintBackgroundTo(TCanvas& ACanvas) {}
void TImagingView::DrawVersionText() {}

void TImagingView::SetChessboardStyle(int32_t Size, TBrushStyle BrushStyle) {
  ChessboardSize = Size;
  ChessboardBrushStyle = BrushStyle;
}
