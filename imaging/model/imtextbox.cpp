#include "imaging/model/imtextbox.h"

#include <algorithm>

#include "imaging/model/imarith.h"
#include "imaging/model/imutils.h"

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

// Every canvas pixel of the rectangle (right and bottom exclusive) covered
// by `color` with opacity alpha / 255, each channel rounded.
void BlendRect(TCanvas& canvas, const TRect& rect, TColor color, int32_t alpha) {
  const TColor c = ColorToRGB(color);
  auto mix = [alpha](int32_t s, int32_t d) {
    return static_cast<uint8_t>((s * alpha + d * (255 - alpha) + 127) / 255);
  };
  TBitmap& target = canvas.Bitmap();
  const int32_t l = std::max(rect.Left, 0), t = std::max(rect.Top, 0);
  const int32_t r = std::min(rect.Right, target.Width()), b = std::min(rect.Bottom, target.Height());
  for (int32_t y = t; y < b; ++y)
    for (int32_t x = l; x < r; ++x) {
      const TColor d = canvas.Pixels(x, y);
      canvas.SetPixels(x, y, RGB(mix(GetRValue(c), GetRValue(d)), mix(GetGValue(c), GetGValue(d)),
                                 mix(GetBValue(c), GetBValue(d))));
    }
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
  Canvas.Font.Name = "Arial";
  Canvas.Font.SetSize(9);
  Canvas.Font.Color = clBlack;
  const int64_t w = int64_t{std::max(Canvas.TextWidth(SizeText), Canvas.TextWidth(Text))} + 12;
  const int64_t h = int64_t{Canvas.TextHeight(Text)} + 12;
  X = std::max(X, 0);
  Y = std::max(Y, 0);

  // The hint draws with a pen and brush of its own: the canvas keeps its.
  const TPen pen = Canvas.Pen;
  const TBrush brush = Canvas.Brush;
  BlendRect(Canvas, Rect(At(X, 6), At(Y, 6), At(X, w), At(Y, h)), static_cast<TColor>(0x60FFFF), 128);
  Canvas.Brush.Style = bsClear;
  FrameAndText(Canvas, X, Y, w, h, Text, clWhite, static_cast<TColor>(0x808080));
  Canvas.Pen = pen;
  Canvas.Brush = brush;
}
