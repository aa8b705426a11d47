#include "imaging/model/core/imcanvas.h"

#include <algorithm>

TIMCanvas::TIMCanvas(TCanvas& Canvas, bool, bool) : canvas_(Canvas), pen_(Canvas), savedBrush_(Canvas.Brush) {
  brush_.SetColor(Canvas.Brush.Color);
  brush_.SetStyle(Canvas.Brush.Style);
}

// The wrapped canvas gets its own brush back: this canvas's brush is its own.
TIMCanvas::~TIMCanvas() { canvas_.Brush = savedBrush_; }

void TIMCanvas::FillRect(const TRect& Rect) {
  if (brush_.Style() == bsClear || brush_.Alpha() == 0) return;
  if (brush_.Alpha() == 255) {
    canvas_.Brush.Color = brush_.Color();
    canvas_.Brush.Style = brush_.Style();
    canvas_.FillRect(Rect);
    return;
  }
  const TColor c = ColorToRGB(brush_.Color());
  const int32_t alpha = brush_.Alpha();
  auto mix = [alpha](int32_t s, int32_t d) {
    return static_cast<uint8_t>((s * alpha + d * (255 - alpha) + 127) / 255);
  };
  TBitmap& target = canvas_.Bitmap();
  const int32_t l = std::max(Rect.Left, 0), t = std::max(Rect.Top, 0);
  const int32_t r = std::min(Rect.Right, target.Width()), b = std::min(Rect.Bottom, target.Height());
  for (int32_t y = t; y < b; ++y)
    for (int32_t x = l; x < r; ++x) {
      const TColor d = canvas_.Pixels(x, y);
      canvas_.SetPixels(x, y, RGB(mix(GetRValue(c), GetRValue(d)), mix(GetGValue(c), GetGValue(d)),
                                  mix(GetBValue(c), GetBValue(d))));
    }
}

void TIMCanvas::TextOut(int32_t X, int32_t Y, const std::string& Text) {
  canvas_.Brush.Color = brush_.Color();
  canvas_.Brush.Style = brush_.Style();
  canvas_.TextOut(X, Y, Text);
}
