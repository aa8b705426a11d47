#include <gtest/gtest.h>

#include "platform/gdi/canvas/gradientfill.h"
#include "tests/platform/gdi/canvas/canvas_test_support.h"

namespace gradientfill_test {

namespace {
TEST(GradientFill, EndColumnsCarryTheVertexColoursAndTheMiddleRoundsHalfUp) {
  for (uint32_t mode : {GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V}) {
    const bool v = mode == GRADIENT_FILL_RECT_V;
    auto b = WhiteBitmap(7, 7);
    // Red 0 -> 0xFF00 over 5 steps; blue 0x1000 -> 0x2180 (halfway 0x18C0).
    TTriVertex vx[2];
    vx[0].x = 1, vx[0].y = 1, vx[0].Red = 0, vx[0].Blue = 0x1000, vx[0].Green = 0x8000;
    vx[1].x = 6, vx[1].y = 6, vx[1].Red = 0xFF00, vx[1].Blue = 0x2180, vx[1].Green = 0x8000;
    const TGradientRect mesh{0, 1};
    ASSERT_TRUE(GradientFill(b->Canvas().Handle(), vx, 2, &mesh, 1, mode));
    const uint8_t reds[5] = {0x00, 0x3F, 0x7F, 0xBF, 0xFF};
    for (int i = 0; i < 5; ++i) {
      const int32_t x = v ? 3 : 1 + i, y = v ? 1 + i : 3;
      EXPECT_EQ(GetRValue(b->GetPixelColor(x, y)), reds[i]) << mode << " step " << i;
      EXPECT_EQ(GetGValue(b->GetPixelColor(x, y)), 0x80);
    }
    EXPECT_EQ(GetBValue(b->GetPixelColor(v ? 3 : 3, v ? 3 : 3)), 0x18);
    EXPECT_EQ(b->GetPixelColor(0, 0), clWhite);
    EXPECT_EQ(b->GetPixelColor(6, 6), clWhite);
  }
  auto b = WhiteBitmap(4, 4);
  TTriVertex vx[2];
  const TGradientRect bad{0, 2};
  EXPECT_FALSE(GradientFill(b->Canvas().Handle(), vx, 2, &bad, 1, GRADIENT_FILL_RECT_H));
  const TGradientRect good{0, 1};
  EXPECT_FALSE(GradientFill(b->Canvas().Handle(), vx, 2, &good, 1, 2));
  EXPECT_FALSE(GradientFill(0, vx, 2, &good, 1, GRADIENT_FILL_RECT_H));
}

TEST(GradientFill, StaysInsideTheClip) {
  auto b = WhiteBitmap(8, 2);
  b->Canvas().IntersectClipRect(Rect(0, 0, 4, 2));
  TTriVertex vx[2];
  vx[1].x = 8, vx[1].y = 2;
  const TGradientRect mesh{0, 1};
  ASSERT_TRUE(GradientFill(b->Canvas().Handle(), vx, 2, &mesh, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(b->GetPixelColor(3, 1), clBlack);
  EXPECT_EQ(b->GetPixelColor(4, 1), clWhite);
}
}  // namespace

}  // namespace gradientfill_test
