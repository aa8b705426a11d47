// Gradient fills of rectangles, linear per column or row (pixelrules.h
// gives the rounding).
#include "platform/gdi/canvas/gradientfill.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/graphics.h"

namespace {
// Channel value of step i of n between 16-bit values a and b, halves up,
// as an 8-bit value.
uint32_t Step(uint16_t a, uint16_t b, int64_t i, int64_t n) {
  if (n <= 1) return a >> 8;
  const int64_t num = 2 * (static_cast<int64_t>(b) - a) * i + (n - 1);
  const int64_t den = 2 * (n - 1);
  int64_t q = num / den;
  if (num % den != 0 && num < 0) --q;
  return static_cast<uint32_t>((a + q) >> 8) & 0xFF;
}

TColor Shade(const TTriVertex& a, const TTriVertex& b, int64_t i, int64_t n) {
  return static_cast<TColor>(Step(a.Red, b.Red, i, n) | (Step(a.Green, b.Green, i, n) << 8) |
                             (Step(a.Blue, b.Blue, i, n) << 16));
}
}  // namespace

bool GradientFill(HDC dc, const TTriVertex* vertices, uint32_t vertexCount, const TGradientRect* mesh,
                  uint32_t meshCount, uint32_t mode) {
  TCanvas* canvas = CanvasOfHandle(dc);
  if (canvas == nullptr || vertices == nullptr || mesh == nullptr) return false;
  if (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V) return false;
  for (uint32_t m = 0; m < meshCount; ++m)
    if (mesh[m].UpperLeft >= vertexCount || mesh[m].LowerRight >= vertexCount) return false;
  const bool vertical = mode == GRADIENT_FILL_RECT_V;
  TBitmap& bmp = canvas->Bitmap();
  std::vector<TRect> pieces;
  for (uint32_t m = 0; m < meshCount; ++m) {
    const TTriVertex& a = vertices[mesh[m].UpperLeft];
    const TTriVertex& b = vertices[mesh[m].LowerRight];
    const TRect r = Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    // The colour of the vertex on the left (top) side starts the ramp.
    const bool swapped = vertical ? b.y < a.y : b.x < a.x;
    const TTriVertex& first = swapped ? b : a;
    const TTriVertex& last = swapped ? a : b;
    const int64_t n = vertical ? int64_t{r.Bottom} - r.Top : int64_t{r.Right} - r.Left;
    canvas->VisibleRects(r, pieces);
    for (const TRect& p : pieces)
      for (int32_t y = p.Top; y < p.Bottom; ++y)
        for (int32_t x = p.Left; x < p.Right; ++x) {
          const int64_t i = vertical ? int64_t{y} - r.Top : int64_t{x} - r.Left;
          bmp.SetPixelColor(x, y, Shade(first, last, i, n));
        }
  }
  return true;
}
