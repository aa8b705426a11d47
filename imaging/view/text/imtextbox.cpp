#include "imaging/view/text/imtextbox.h"

#include <algorithm>

#include "imaging/model/core/imarith.h"
#include "imaging/model/core/imutils.h"
#include "imaging/view/canvas/imgdiplus.h"

namespace {

// v + d without overflow: positions near the ends of the range stay there.
int32_t At(int32_t v, int64_t d) { return ClampTo32(int64_t{v} + d); }

// The frame of the box at (x, y) of w x h, whose inside is filled already,
// and its text at (x + 9, y + 9) with the canvas font and brush.
void FrameAndText(TCanvas& canvas, int32_t x, int32_t y, int64_t w, int64_t h, const std::string& text,
                  TColor topLeft, TColor bottomRight) {
  DrawFrame3D(canvas, At(x, 6), At(y, 6), At(x, w - 1), At(y, h - 1), topLeft, bottomRight);
  canvas.TextOut(At(x, 9), At(y, 9), text);
}

}  // namespace

void DrawFramedTextBox(TCanvas& Canvas, int32_t& X, int32_t& Y, const std::string& Text, const TFont& Font,
                       const TBrush& Brush, TBitmap& Backup, int32_t CanvasWidth, int32_t CanvasHeight,
                       TColor TopLeftColor, TColor BottomRightColor) {
  Canvas.Font.Assign(Font);
  Canvas.Brush = Brush;
  const int64_t w = int64_t{Canvas.TextWidth(Text)} + 12;
  const int64_t h = int64_t{Canvas.TextHeight(Text)} + 12;
  X = ClampTo32(std::min<int64_t>(std::max(X, 0), int64_t{CanvasWidth} - w - 1));
  Y = ClampTo32(std::min<int64_t>(std::max(Y, 0), int64_t{CanvasHeight} - h - 1));

  // A fresh bitmap, so that what lies outside the canvas comes out black.
  Backup.FreeImage();
  Backup.SetPixelFormat(pf24bit);
  Backup.SetSize(ClampTo32(w), ClampTo32(h));
  Backup.Canvas().CopyMode = cmSrcCopy;
  Backup.Canvas().CopyRect(Rect(0, 0, Backup.Width(), Backup.Height()), Canvas, Rect(X, Y, At(X, w), At(Y, h)));

  Canvas.FillRect(Rect(At(X, 6), At(Y, 6), At(X, w), At(Y, h)));
  FrameAndText(Canvas, X, Y, w, h, Text, TopLeftColor, BottomRightColor);
}

void DrawHintBox(TCanvas& Canvas, int32_t& X, int32_t& Y, const std::string& Text, const std::string& SizeText) {
  // The hint draws through a canvas of its own pen and brush: the wrapped
  // canvas gets its own back.
  const TPen pen = Canvas.Pen;
  const TBrush brush = Canvas.Brush;
  {
    TIMCanvas canvas(Canvas, false, true);
    TFont& font = canvas.GetFont();
    font.Name = "Arial";
    font.SetSize(9);
    font.Color = clBlack;
    const int64_t w = int64_t{std::max(canvas.TextWidth(SizeText), canvas.TextWidth(Text))} + 12;
    const int64_t h = int64_t{canvas.TextHeight(Text)} + 12;
    X = std::max(X, 0);
    Y = std::max(Y, 0);

    canvas.Brush().SetColor(static_cast<TColor>(0x60FFFF));
    canvas.Brush().SetAlpha(128);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(Rect(At(X, 6), At(Y, 6), At(X, w), At(Y, h)));
    DrawFrame3DOnIMCanvas(canvas, At(X, 6), At(Y, 6), At(X, w - 1), At(Y, h - 1), clWhite,
                          static_cast<TColor>(0x808080));
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(At(X, 9), At(Y, 9), Text);
  }
  Canvas.Pen = pen;
  Canvas.Brush = brush;
}
