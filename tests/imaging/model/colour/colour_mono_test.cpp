#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/immono.h"
#include "imaging/model/colour/impixelconv.h"
#include "imaging/model/imstartup.h"

namespace colour_mono_test {

namespace {

class ColourMono : public ::testing::Test {
 protected:
  void SetUp() override { StartupImagingModel(); }
};

std::unique_ptr<TIMBitmap> Rgb(int32_t w, int32_t h, TIMRGB fill) {
  auto b = TIMBitmap::CreateSized(w, h, im24RGB);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b->SetPixel24(x, y, fill);
  return b;
}

bool White(TIMBitmap& b, int32_t x, int32_t y) { return (b.RowPointer(y)[x >> 3] & (0x80 >> (x & 7))) != 0; }

TEST_F(ColourMono, OrderedDitherPatterns) {
  // Near-white counts as level 64: white everywhere.
  auto b = Rgb(16, 16, TIMRGB{251, 255, 255});
  ProgressRecord progress;
  OrderedDitherToMono(*b, progress);
  ASSERT_EQ(b->GetPixelFormat(), im1g);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) EXPECT_TRUE(White(*b, x, y));

  // Gray 128 is level 32: white exactly where the matrix holds less than 32.
  b = Rgb(16, 16, TIMRGB{128, 128, 128});
  OrderedDitherToMono(*b, progress);
  int whites = 0;
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      EXPECT_EQ(White(*b, x, y), OrderedDitherMatrix[x % 8][y % 8] < 32) << x << "," << y;
      whites += White(*b, x, y);
    }
  }
  EXPECT_EQ(whites, 128);  // half of the pixels

  // Other formats are left alone.
  auto g = TIMBitmap::CreateSized(4, 4, im8g);
  OrderedDitherToMono(*g, progress);
  EXPECT_EQ(g->GetPixelFormat(), im8g);
}

TEST_F(ColourMono, MeanThresholdOnHalfBlackHalfWhite) {
  auto b = Rgb(4, 2, TIMRGB{0, 0, 0});
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 2; x < 4; ++x) b->SetPixel24(x, y, TIMRGB{255, 255, 255});
  int32_t r = 0, g = 0, bl = 0;
  MeanColor(*b, r, g, bl);
  EXPECT_EQ(r, 127);  // 510 div 4 per row
  std::vector<int32_t> seen;
  ProgressRecord progress;
  progress.OnProgress = [&](TObject*, int32_t per) { seen.push_back(per); };
  ThresholdToMono(*b, kThresholdMean, progress);
  ASSERT_EQ(b->GetPixelFormat(), im1g);
  EXPECT_EQ(b->RowPointer(0)[0] & 0xF0, 0x30);
  EXPECT_EQ(b->RowPointer(1)[0] & 0xF0, 0x30);
  EXPECT_EQ(seen, (std::vector<int32_t>{40, 80}));  // trunc(rows x 100 / 2.5)
}

TEST_F(ColourMono, GivenThresholdOnEveryFormat) {
  // Gray 100 against threshold 100 is white, 99 black, in whatever format.
  struct Case {
    TIMPixelFormatKind format;
    std::vector<uint8_t> below;
    std::vector<uint8_t> at;
  };
  auto word = [](int w) { return std::vector<uint8_t>{uint8_t(w & 255), uint8_t(w >> 8)}; };
  const std::vector<Case> cases = {
      {im8g, {99}, {100}},
      {im16gray, word(99 * 256 + 200), word(100 * 256)},
      {im24RGB, {99, 99, 99}, {100, 100, 100}},
      {im32RGBX, {99, 99, 99, 0}, {100, 100, 100, 0}},
  };
  for (const auto& c : cases) {
    auto src = TIMBitmap::CreateSized(2, 1, c.format);
    std::memcpy(src->RowPointer(0), c.below.data(), c.below.size());
    std::memcpy(src->RowPointer(0) + c.below.size(), c.at.data(), c.at.size());
    auto dst = TIMBitmap::CreateSized(2, 1, im1g);
    ProgressRecord progress;
    ConvertToBlackWhite(*src, *dst, 100, progress);
    EXPECT_EQ(dst->RowPointer(0)[0], 0x40) << PixelFormatName(c.format);
  }
}

TEST_F(ColourMono, MaximumEntropy) {
  // One gray level: no threshold splits it; every pixel is white.
  std::array<int64_t, 256> counts{};
  counts[90] = 100;
  EXPECT_EQ(MaximumEntropyThreshold(counts, 100), kThresholdMaximumEntropy);
  auto one = Rgb(3, 3, TIMRGB{90, 90, 90});
  auto dst = TIMBitmap::CreateSized(3, 3, im1g);
  ProgressRecord progress;
  ConvertToBlackWhite(*one, *dst, kThresholdMaximumEntropy, progress);
  EXPECT_EQ(dst->RowPointer(0)[0] & 0xE0, 0xE0);

  // Two gray levels: every psi is negative, yet the levels are separated.
  auto two = Rgb(4, 1, TIMRGB{40, 40, 40});
  two->SetPixel24(2, 0, TIMRGB{200, 200, 200});
  two->SetPixel24(3, 0, TIMRGB{200, 200, 200});
  auto mono = TIMBitmap::CreateSized(4, 1, im1g);
  ConvertToBlackWhite(*two, *mono, kThresholdMaximumEntropy, progress);
  EXPECT_EQ(mono->RowPointer(0)[0] & 0xF0, 0x30);
  counts = GrayHistogram(*two);
  EXPECT_EQ(counts[40], 2);
  EXPECT_EQ(counts[200], 2);
  EXPECT_EQ(MaximumEntropyThreshold(counts, 4), 41);

  // Three levels of 1, 1 and 2 pixels: psi is 0.637 for t in 51..100 and
  // ln(1/4) + ln 4 + ln 2 = 0.693 for t in 101..200; the first t of the
  // larger value wins.
  counts.fill(0);
  counts[50] = 1;
  counts[100] = 1;
  counts[200] = 2;
  EXPECT_EQ(MaximumEntropyThreshold(counts, 4), 101);
}

TEST_F(ColourMono, OneBitSourceIsCopied) {
  auto src = TIMBitmap::CreateSized(9, 2, im1g);
  src->RowPointer(0)[0] = 0xA5;
  src->RowPointer(1)[1] = 0x80;
  auto dst = TIMBitmap::CreateSized(9, 2, im1g);
  ProgressRecord progress;
  ConvertToBlackWhite(*src, *dst, 128, progress);
  EXPECT_EQ(dst->RowPointer(0)[0], 0xA5);
  EXPECT_EQ(dst->RowPointer(1)[1], 0x80);
}

TEST_F(ColourMono, MeanColourPerFormat) {
  auto b = TIMBitmap::CreateSized(3, 2, im1g);
  b->RowPointer(0)[0] = 0xE0;  // three white
  b->RowPointer(1)[0] = 0x80;  // one white
  int32_t r = 0, g = 0, bl = 0;
  MeanColor(*b, r, g, bl);
  EXPECT_EQ(r, (255 + 85) / 2);
  EXPECT_EQ(bl, r);

  auto p = TIMBitmap::CreateSized(2, 1, im8p);
  p->SetPaletteEntry(1, TIMRGB{10, 20, 30});
  p->SetPixel8(0, 0, 1);
  p->SetPixel8(1, 0, 1);
  MeanColor(*p, r, g, bl);
  EXPECT_EQ(r, 30);
  EXPECT_EQ(g, 20);
  EXPECT_EQ(bl, 10);
}

}  // namespace

}  // namespace colour_mono_test
