// What the mouse editing draws while a gesture runs: XOR outlines straight
// onto the window (the kinds drawn live draw themselves: imvectkind_*.cpp).
//
// An XOR outline is drawn with the pen mode NOT, so drawing it a second time
// gives the window its pixels back. The layer remembers the one outline on
// the window and takes it away before anything paints over it (its own
// repaints and every paint through the window system); drawing it twice
// over fresh pixels would leave a stray outline.
#include <algorithm>

#include "imaging/view/vect/imvect.h"

namespace {

enum : uint8_t { kXorNone = 0, kXorLine = 1, kXorRect = 2, kXorEllipse = 3 };

void DrawXorShape(TCanvas& canvas, uint8_t shape, TPoint a, TPoint b) {
  const TPen savedPen = canvas.Pen;
  const TBrush savedBrush = canvas.Brush;
  canvas.Pen.Mode = pmNot;
  canvas.Pen.Width = 1;
  canvas.Pen.Style = psSolid;
  canvas.Brush.Style = bsClear;
  switch (shape) {
    case kXorLine:
      canvas.MoveTo(a.X, a.Y);
      canvas.LineTo(b.X, b.Y);
      break;
    case kXorRect:
      // Four edges, each pixel once (a line leaves out its last pixel).
      canvas.MoveTo(a.X, a.Y);
      canvas.LineTo(b.X, a.Y);
      canvas.LineTo(b.X, b.Y);
      canvas.LineTo(a.X, b.Y);
      canvas.LineTo(a.X, a.Y);
      break;
    case kXorEllipse: {
      // The ordered box, grown by 1 to the right and bottom.
      int32_t x1 = std::min(a.X, b.X), x2 = std::max(a.X, b.X);
      int32_t y1 = std::min(a.Y, b.Y), y2 = std::max(a.Y, b.Y);
      canvas.Ellipse(x1, y1, x2 < INT32_MAX ? x2 + 1 : x2, y2 < INT32_MAX ? y2 + 1 : y2);
      break;
    }
    default:
      break;
  }
  canvas.Pen = savedPen;
  canvas.Brush = savedBrush;
}

}  // namespace

void TImagingVect::XorShapeOn(uint8_t Shape, TPoint A, TPoint B) {
  EraseXorFeedback();
  if (!HasParentWindow()) return;
  DrawXorShape(Canvas(), Shape, A, B);
  XorShape = Shape;
  XorFrom = A;
  XorTo = B;
}

void TImagingVect::XorLine(TPoint A, TPoint B) { XorShapeOn(kXorLine, A, B); }

void TImagingVect::XorRect(TPoint A, TPoint B) { XorShapeOn(kXorRect, A, B); }

void TImagingVect::XorEllipse(TPoint A, TPoint B) { XorShapeOn(kXorEllipse, A, B); }

void TImagingVect::EraseXorFeedback() {
  if (XorShape == kXorNone) return;
  if (HasParentWindow()) DrawXorShape(Canvas(), XorShape, XorFrom, XorTo);
  XorShape = kXorNone;
}

void TImagingVect::RepaintNow() {
  EraseXorFeedback();
  BackBufferDirty = true;
  FullRepaint = true;
  Paint();
}

void TImagingVect::WMPaint(TMessage& Message) {
  EraseXorFeedback();
  TImagingView::WMPaint(Message);
}
