#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/filters/imblur.h"
#include "imaging/model/imstartup.h"

namespace colour_blur_test {

namespace {

class ColourBlur : public ::testing::Test {
 protected:
  void SetUp() override { StartupImagingModel(); }
};

TEST_F(ColourBlur, KernelOfRadiusOne) {
  const TGaussianKernel k = BuildGaussianKernel(1.0);
  EXPECT_EQ(k.HalfWidth, 4);
  const int32_t expected[9] = {9, 290, 3538, 15858, 26145, 15858, 3538, 290, 9};
  int32_t sum = 0;
  for (int32_t i = -4; i <= 4; ++i) {
    EXPECT_EQ(k.At(i), expected[i + 4]) << i;
    sum += k.At(i);
  }
  EXPECT_EQ(sum, 65535);
  EXPECT_EQ(k.At(5), 0);
  EXPECT_EQ(BuildGaussianKernel(0.1).HalfWidth, 1);
  EXPECT_GT(BuildGaussianKernel(40.0).HalfWidth, 99);
}

TEST_F(ColourBlur, RowPassRepeatsTheEnds) {
  const TGaussianKernel k = BuildGaussianKernel(1.0);
  const uint8_t row[6] = {255, 0, 0, 0, 0, 0};
  uint8_t out[6];
  ConvolveGaussRow(row, out, 6, k);
  // x = 0: the weights reaching left of the row all land on the 255.
  EXPECT_EQ(out[0], (32768 + (9 + 290 + 3538 + 15858 + 26145) * 255) >> 16);
  EXPECT_EQ(out[1], (32768 + (9 + 290 + 3538 + 15858) * 255) >> 16);
  EXPECT_EQ(out[5], 0);
  const uint8_t flat[5] = {100, 100, 100, 100, 100};
  ConvolveGaussRow(flat, out, 5, k);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], 100);
}

TEST_F(ColourBlur, OnlyTheRectangleChanges) {
  auto b = TIMBitmap::CreateSized(10, 10, im8g);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x) b->SetPixel8(x, y, ((x + y) & 1) ? 200 : 0);
  GaussianBlurGray(*b, 2, 2, 5, 5, 1.0);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      const bool inside = x >= 2 && x <= 5 && y >= 2 && y <= 5;
      if (!inside) {
        EXPECT_EQ(b->GetPixel8(x, y), ((x + y) & 1) ? 200 : 0) << x << "," << y;
      } else {
        EXPECT_GT(b->GetPixel8(x, y), 40) << x << "," << y;
        EXPECT_LT(b->GetPixel8(x, y), 160) << x << "," << y;
      }
    }
  }
  // Corners beyond the image are clamped into it.
  GaussianBlurGray(*b, -5, -5, 50, 50, 1.0);
  EXPECT_NE(b->GetPixel8(9, 9), 0);
}

TEST_F(ColourBlur, NothingForZeroRadiusOrOtherFormats) {
  auto b = TIMBitmap::CreateSized(4, 1, im8g);
  b->FillWithValue(0);
  b->SetPixel8(1, 0, 255);
  GaussianBlurGray(*b, 0, 0, 3, 0, 0.0);
  GaussianBlurGray(*b, 0, 0, 3, 0, -2.0);
  EXPECT_EQ(b->GetPixel8(0, 0), 0);
  EXPECT_EQ(b->GetPixel8(1, 0), 255);
  auto c = TIMBitmap::CreateSized(4, 1, im24RGB);
  c->FillWithValue(0);
  c->SetPixel24(1, 0, TIMRGB{255, 255, 255});
  GaussianBlurGray(*c, 0, 0, 3, 0, 1.0);
  EXPECT_EQ(c->GetPixel24(0, 0), (TIMRGB{0, 0, 0}));
}

// 20 x 20 white image, transparent except the opaque square 8..11.
std::unique_ptr<TIMBitmap> Square(TIMPixelFormatKind format) {
  auto b = TIMBitmap::CreateSized(20, 20, format);
  b->FillWithValue(format == im1g ? 1.0 : static_cast<double>(0xFFFFFF));
  TIMBitmap* a = b->GetAlphaBitmap();
  a->FillWithValue(0);
  for (int32_t y = 8; y <= 11; ++y)
    for (int32_t x = 8; x <= 11; ++x) a->SetPixel8(x, y, 255);
  return b;
}

TEST_F(ColourBlur, SoftShadowWithTheBoxBlur) {
  for (int intensity : {100, 0}) {
    auto b = Square(im24RGB);
    const int32_t margin = ApplySoftShadow(*b, 0, 0, 0.0, intensity, 0xFF0000 /* red */, 8, 8, 11, 11);
    EXPECT_EQ(margin, 10);  // 2 x 0 + trunc(2 x 5)
    TIMBitmap* a = b->GetAlphaBitmap();
    EXPECT_FALSE(a->AllSet);
    // (7, 8) sees 2 opaque pixels of 9: 510 div 9 = 56; shadow coloured.
    EXPECT_EQ(a->GetPixel8(7, 8), intensity == 100 ? 56 : 56 / 3);
    EXPECT_EQ(b->GetPixel24(7, 8), (TIMRGB{0, 0, 255}));
    // Content keeps its own alpha and colour; far pixels stay transparent.
    EXPECT_EQ(a->GetPixel8(9, 9), 255);
    EXPECT_EQ(b->GetPixel24(9, 9), (TIMRGB{255, 255, 255}));
    EXPECT_EQ(a->GetPixel8(0, 0), 0);
    EXPECT_EQ(b->GetPixel24(0, 0), (TIMRGB{255, 255, 255}));
  }
}

TEST_F(ColourBlur, SoftShadowOffsetAndMonochrome) {
  auto b = Square(im1g);
  EXPECT_EQ(ApplySoftShadow(*b, 3, -5, 0.0, 100, 0, 8, 8, 11, 11), 20);
  // Below-left of the square the shadow moved away: (12, 12) was reached by
  // the blur before the move up by 5, and is 0 afterwards.
  EXPECT_EQ(b->GetAlphaBitmap()->GetPixel8(12, 12), 0);
  // (12, 4) lies in the moved shadow: black bit, blurred alpha kept.
  EXPECT_GT(b->GetAlphaBitmap()->GetPixel8(12, 4), 0);
  EXPECT_EQ(b->RowPointer(4)[12 >> 3] & (0x80 >> (12 & 7)), 0);
  EXPECT_NE(b->RowPointer(0)[0] & 0x80, 0);

  auto g = Square(im24RGB);
  EXPECT_EQ(ApplySoftShadow(*g, 0, 0, 1.5, 100, 0, 8, 8, 11, 11), 7);  // trunc(7.5)
}

}  // namespace

}  // namespace colour_blur_test
