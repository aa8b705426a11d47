// Copies between bitmaps: HALFTONE weights, mirroring, exact copies at
// scale 1, overlap-safe copies within one bitmap, palette-relative pixels.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "platform/gdi/canvas/blit.h"
#include "tests/platform/gdi/canvas/canvas_test_support.h"

namespace canvas_blit_test {

namespace {
std::unique_ptr<TBitmap> Noise(int32_t w, int32_t h, TPixelFormat format, unsigned seed) {
  auto b = WhiteBitmap(w, h, format);
  std::mt19937 rng(seed);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b->SetPixelColor(x, y, static_cast<TColor>(rng() & 0xFFFFFF));
  return b;
}

TEST(CanvasBlit, HalftoneAveragesBlocksWithHalvesRoundedUp) {
  // 2:1: each destination pixel is the mean of a 2 x 2 block.
  auto src = WhiteBitmap(4, 2);
  const uint8_t reds[2][4] = {{10, 20, 0, 255}, {30, 42, 255, 255}};
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 4; ++x) src->SetPixelColor(x, y, RGB(reds[y][x], 0, 0));
  auto dst = WhiteBitmap(2, 1);
  dst->Canvas().StretchBltMode = HALFTONE;
  dst->Canvas().CopyFromBitmap(Rect(0, 0, 2, 1), *src, Rect(0, 0, 4, 2));
  EXPECT_EQ(dst->GetPixelColor(0, 0), RGB(26, 0, 0));   // 102 / 4 = 25.5, up
  EXPECT_EQ(dst->GetPixelColor(1, 0), RGB(191, 0, 0));  // 765 / 4 = 191.25
  // 3:1: the mean of 3 x 3.
  auto src3 = WhiteBitmap(3, 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 3; ++x) src3->SetPixelColor(x, y, RGB(0, static_cast<uint8_t>(y * 3 + x + (x == 2 && y == 2)), 90));
  auto one = WhiteBitmap(1, 1);
  one->Canvas().StretchBltMode = HALFTONE;
  one->Canvas().CopyFromBitmap(Rect(0, 0, 1, 1), *src3, Rect(0, 0, 3, 3));
  EXPECT_EQ(one->GetPixelColor(0, 0), RGB(0, 4, 90));  // 37 / 9 = 4.11
  // Nearest picks the first pixel of each block.
  auto nearest = WhiteBitmap(2, 1);
  nearest->Canvas().CopyFromBitmap(Rect(0, 0, 2, 1), *src, Rect(0, 0, 4, 2));
  EXPECT_EQ(nearest->GetPixelColor(0, 0), RGB(10, 0, 0));
  EXPECT_EQ(nearest->GetPixelColor(1, 0), RGB(0, 0, 0));
}

TEST(CanvasBlit, ScaleOneIsAnExactCopyInEveryMode) {
  for (TPixelFormat format : {pf24bit, pf8bit, pf4bit, pf32bit}) {
    auto src = Noise(9, 7, format, 5);
    for (int mode : {BLACKONWHITE, COLORONCOLOR, HALFTONE}) {
      auto dst = WhiteBitmap(9, 7, format);
      dst->Canvas().StretchBltMode = mode;
      dst->Canvas().CopyFromBitmap(Rect(0, 0, 9, 7), *src, Rect(0, 0, 9, 7));
      EXPECT_EQ(AllPixels(*dst), AllPixels(*src)) << int(format) << " mode " << mode;
    }
  }
}

TEST(CanvasBlit, NegativeExtentsMirrorOntoTheColumnsBeforeX) {
  auto ramp = WhiteBitmap(4, 1);
  for (int32_t x = 0; x < 4; ++x) ramp->SetPixelColor(x, 0, RGB(static_cast<uint8_t>(64 * x), 0, 0));
  for (int mode : {COLORONCOLOR, HALFTONE}) {
    // Destination extent -4 at x = 8, and a mirrored source rectangle.
    for (const auto& [dest, source] : {std::pair{Rect(8, 0, 4, 1), Rect(0, 0, 4, 1)},
                                        std::pair{Rect(4, 0, 8, 1), Rect(4, 0, 0, 1)}}) {
      auto dst = WhiteBitmap(10, 1);
      dst->Canvas().StretchBltMode = mode;
      dst->Canvas().CopyFromBitmap(dest, *ramp, source);
      EXPECT_EQ(dst->GetPixelColor(3, 0), clWhite);
      EXPECT_EQ(dst->GetPixelColor(7, 0), RGB(0, 0, 0)) << mode;
      EXPECT_EQ(dst->GetPixelColor(6, 0), RGB(64, 0, 0));
      EXPECT_EQ(dst->GetPixelColor(5, 0), RGB(128, 0, 0));
      EXPECT_EQ(dst->GetPixelColor(4, 0), RGB(192, 0, 0));
      EXPECT_EQ(dst->GetPixelColor(8, 0), clWhite);
    }
  }
}

TEST(CanvasBlit, SelfCopiesInEightDirectionsEqualACopyThroughATemporary) {
  struct TVariant {
    TPixelFormat Format;
    int Mode;
    int32_t Grow;  // destination larger than the source: a scaled copy
  };
  const TVariant variants[] = {
      {pf24bit, BLACKONWHITE, 0}, {pf8bit, BLACKONWHITE, 0}, {pf4bit, BLACKONWHITE, 0},
      {pf24bit, HALFTONE, 3},     {pf24bit, COLORONCOLOR, 2},
  };
  for (const TVariant& v : variants)
    for (int32_t dy = -2; dy <= 2; dy += 2)
      for (int32_t dx = -2; dx <= 2; dx += 2) {
        if (dx == 0 && dy == 0) continue;
        auto self = Noise(16, 16, v.Format, 9);
        TBitmap copy;
        copy.Assign(*self);
        TBitmap temporary;
        temporary.Assign(*self);
        const TRect source = Rect(4, 4, 11, 11);
        const TRect dest = Rect(4 + dx, 4 + dy, 11 + dx + v.Grow, 11 + dy + v.Grow);
        self->Canvas().StretchBltMode = v.Mode;
        copy.Canvas().StretchBltMode = v.Mode;
        self->Canvas().CopyRect(dest, self->Canvas(), source);
        copy.Canvas().CopyRect(dest, temporary.Canvas(), source);
        ASSERT_EQ(AllPixels(*self), AllPixels(copy)) << int(v.Format) << " " << dx << "," << dy;
      }
  // A clip of several pieces takes the same way.
  auto self = Noise(16, 16, pf24bit, 4);
  TBitmap copy;
  copy.Assign(*self);
  TBitmap temporary;
  temporary.Assign(*self);
  for (TBitmap* b : {self.get(), &copy}) b->Canvas().ExcludeClipRect(Rect(6, 6, 8, 8));
  self->Canvas().CopyRect(Rect(2, 3, 12, 13), self->Canvas(), Rect(4, 4, 14, 14));
  copy.Canvas().CopyRect(Rect(2, 3, 12, 13), temporary.Canvas(), Rect(4, 4, 14, 14));
  EXPECT_EQ(AllPixels(*self), AllPixels(copy));
}

TEST(CanvasBlit, PaletteRelativeColoursTakeTheNearestGreyIndex) {
  auto b = WhiteBitmap(4, 1, pf8bit);
  std::vector<TRGBQuad> greys(256);
  for (int i = 0; i < 256; ++i)
    greys[i] = TRGBQuad{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
  ASSERT_EQ(b->SetDIBColorTable(0, 256, greys.data()), 256);
  b->Canvas().SetPixels(1, 0, PaletteRGB(100, 102, 98));
  EXPECT_EQ(b->ScanLine(0)[1], 100);
  EXPECT_EQ(b->Canvas().Pixels(1, 0), RGB(100, 100, 100));
  b->Canvas().SetPixels(2, 0, PaletteIndex(7));
  EXPECT_EQ(b->ScanLine(0)[2], 7);
  EXPECT_EQ(b->Canvas().Pixels(4, 0), -1);
}
}  // namespace

namespace {
TEST(CanvasBlit, HugeExtentsStayBounded) {
  // A source rectangle far larger than the bitmap, and extents whose
  // products leave 64 bits: nothing hangs or overflows.
  auto src = WhiteBitmap(8, 8);
  src->SetPixelColor(0, 0, clBlack);
  for (int mode : {COLORONCOLOR, HALFTONE}) {
    auto dst = WhiteBitmap(4, 4);
    dst->Canvas().StretchBltMode = mode;
    dst->Canvas().CopyFromBitmap(Rect(0, 0, 4, 4), *src, Rect(0, 0, 1 << 30, 1 << 30));
    EXPECT_EQ(dst->GetPixelColor(3, 3), clWhite);
    dst->Canvas().CopyFromBitmap(Rect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), *src,
                                 Rect(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN));
    dst->Canvas().CopyFromBitmap(Rect(0, 0, 4, 4), *src, Rect(-(1 << 30), -(1 << 30), 1 << 30, 1 << 30));
  }
}
}  // namespace

}  // namespace canvas_blit_test
