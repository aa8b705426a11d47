#include "imaging/model/core/imcanvas.h"

#include <gtest/gtest.h>

#include "imaging/model/core/imutils.h"

namespace {
void MakeGray(TBitmap& b, int w, int h, uint8_t v) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  b.Canvas().Brush.Color = RGB(v, v, v);
  b.Canvas().FillRect(Rect(0, 0, w, h));
}
}  // namespace

TEST(IMCanvas, FillRectBlendsAtTheBrushOpacity) {
  struct Case { int32_t alpha; TBrushStyle style; TColor expected; };
  // Brush red (255, 0, 0) over gray 100: channel = (s*a + d*(255-a) + 127) / 255.
  const Case cases[] = {
      {255, bsSolid, RGB(255, 0, 0)},
      {128, bsSolid, RGB((255 * 128 + 100 * 127 + 127) / 255, (100 * 127 + 127) / 255, (100 * 127 + 127) / 255)},
      {0, bsSolid, RGB(100, 100, 100)},
      {255, bsClear, RGB(100, 100, 100)},
  };
  for (const auto& c : cases) {
    TBitmap b;
    MakeGray(b, 4, 4, 100);
    {
      TIMCanvas canvas(b.Canvas());
      canvas.Brush().SetColor(clRed);
      canvas.Brush().SetStyle(c.style);
      canvas.Brush().SetAlpha(c.alpha);
      canvas.FillRect(Rect(1, 1, 3, 3));
    }
    EXPECT_EQ(b.Canvas().Pixels(1, 1), c.expected) << c.alpha;
    EXPECT_EQ(b.Canvas().Pixels(2, 2), c.expected) << c.alpha;
    EXPECT_EQ(b.Canvas().Pixels(3, 3), RGB(100, 100, 100)) << "right and bottom are exclusive";
    EXPECT_EQ(b.Canvas().Pixels(0, 0), RGB(100, 100, 100));
  }
}

TEST(IMCanvas, WrappedCanvasKeepsItsBrushAndFrameKeepsPenWidth) {
  TBitmap b;
  MakeGray(b, 9, 9, 0);
  b.Canvas().Brush.Color = clBlue;
  b.Canvas().Pen.Width = 3;
  {
    TIMCanvas canvas(b.Canvas());
    canvas.Brush().SetColor(clLime);
    canvas.FillRect(Rect(8, 8, 9, 9));
    DrawFrame3DOnIMCanvas(canvas, 1, 1, 4, 4, clWhite, clRed);
  }
  EXPECT_EQ(b.Canvas().Brush.Color, clBlue);
  EXPECT_EQ(b.Canvas().Pen.Width, 3);
  EXPECT_EQ(b.Canvas().Pen.Color, clRed);
  EXPECT_EQ(b.Canvas().Pixels(8, 8), clLime);
}

TEST(IMCanvas, FrameMatchesThePlainCanvasFrame) {
  TBitmap a, b;
  MakeGray(a, 8, 8, 50);
  MakeGray(b, 8, 8, 50);
  DrawFrame3D(a.Canvas(), 1, 1, 6, 6, clWhite, clRed);
  {
    TIMCanvas canvas(b.Canvas());
    DrawFrame3DOnIMCanvas(canvas, 1, 1, 6, 6, clWhite, clRed);
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(a.Canvas().Pixels(x, y), b.Canvas().Pixels(x, y)) << x << "," << y;
}
