#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/imstartup.h"
#include "imaging/model/quant/neurquant.h"

namespace quant_quantizer_test {

namespace {

class QuantQuantizer : public ::testing::Test {
 protected:
  void SetUp() override {
    StartupImagingModel();
    QuantizerMethod = -1;
    NeuQuantQuality = -1;
  }
  void TearDown() override {
    QuantizerMethod = -1;
    NeuQuantQuality = -1;
  }
};

// An im24RGB image whose pixel i (row-major) is colour i mod n of a list of
// distinct colours that are not gray.
std::unique_ptr<TIMBitmap> Colours(int32_t w, int32_t h, int n) {
  auto b = TIMBitmap::CreateSized(w, h, im24RGB);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int i = (y * w + x) % n;
      b->SetPixel24(x, y, TIMRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i)});
    }
  }
  return b;
}

TEST_F(QuantQuantizer, ExactColoursInFirstSeenOrder) {
  auto b = Colours(16, 4, 16);
  std::vector<TIMRGB> palette(16, TIMRGB{1, 1, 1});
  TIMQuantizer q(*b, palette.data(), 16);
  ASSERT_EQ(q.ExactColors.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    const TIMRGB c{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i)};
    EXPECT_EQ(palette[i], c);
    EXPECT_EQ(q.ColorIndex(c), i);
  }
  EXPECT_EQ(q.ColorIndex(TIMRGB{9, 9, 9}), -1);

  // One colour more than asked for: a quantizer runs instead.
  auto c17 = Colours(17, 4, 17);
  TIMQuantizer q17(*c17, palette.data(), 16);
  EXPECT_TRUE(q17.ExactColors.empty());
  EXPECT_EQ(q17.Method, 1);  // fewer than 128 colours: box split
  for (int i = 0; i < 17; ++i) {
    const int index = q17.ColorIndex(
        TIMRGB{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i)});
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 16);
  }
}

TEST_F(QuantQuantizer, AutomaticMethodBySize) {
  auto b = Colours(40, 40, 1600);
  std::vector<TIMRGB> palette(256);
  TIMQuantizer q127(*b, palette.data(), 127);
  EXPECT_EQ(q127.Method, 1);
  TIMQuantizer q128(*b, palette.data(), 128);
  EXPECT_EQ(q128.Method, 0);
  QuantizerMethod = 1;
  TIMQuantizer forcedBox(*b, palette.data(), 200);
  EXPECT_EQ(forcedBox.Method, 1);
  QuantizerMethod = 7;  // unknown values behave as NeuQuant
  TIMQuantizer other(*b, palette.data(), 16);
  EXPECT_EQ(other.Method, 0);
  // More than the box split's 256 boxes: NeuQuant even when box split is chosen.
  QuantizerMethod = 1;
  std::vector<TIMRGB> big(1024);
  TIMQuantizer large(*b, big.data(), 1024);
  EXPECT_EQ(large.Method, 0);
  EXPECT_LT(large.ColorIndex(TIMRGB{5, 15, 250}), 1024);
}

TEST_F(QuantQuantizer, GrayImagesGetTheRamp) {
  auto b = TIMBitmap::CreateSized(4, 1, im24RGB);
  for (int32_t x = 0; x < 4; ++x) b->SetPixel24(x, 0, TIMRGB{uint8_t(x * 50), uint8_t(x * 50), uint8_t(x * 50)});
  std::vector<TIMRGB> palette(256);
  TIMQuantizer q(*b, palette.data(), 256);
  EXPECT_TRUE(q.IsGray);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(palette[i], (TIMRGB{uint8_t(i), uint8_t(i), uint8_t(i)}));
  EXPECT_EQ(q.ColorIndex(TIMRGB{7, 8, 150}), 150);  // the red byte alone

  std::vector<TIMRGB> three(3);
  TIMQuantizer q3(*b, three.data(), 3);
  EXPECT_EQ(three[1], (TIMRGB{85, 85, 85}));
  EXPECT_EQ(three[2], (TIMRGB{170, 170, 170}));
  EXPECT_EQ(q3.ColorIndex(TIMRGB{0, 0, 255}), 2);

  auto g16 = TIMBitmap::CreateSized(2, 2, im16gray);
  std::vector<TIMRGB> p4(4);
  TIMQuantizer q16(*g16, p4.data(), 4);
  EXPECT_EQ(p4[3], (TIMRGB{192, 192, 192}));
}

TEST_F(QuantQuantizer, PaletteSourceKeepsItsPalette) {
  auto b = TIMBitmap::CreateSized(2, 2, im8p);
  for (int i = 0; i < 256; ++i) b->SetPaletteEntry(i, TIMRGB{uint8_t(i), 0, uint8_t(255 - i)});
  std::vector<TIMRGB> palette(16);
  TIMQuantizer q(*b, palette.data(), 16);
  EXPECT_EQ(palette[5], (TIMRGB{5, 0, 250}));
  EXPECT_EQ(q.ColorIndex(TIMRGB{200, 0, 55}), 200);
  EXPECT_EQ(q.ColorIndex(TIMRGB{1, 2, 3}), 256);  // not in the palette: the entry count
}

TEST_F(QuantQuantizer, ColourRgb48LeavesThePaletteAlone) {
  auto b = TIMBitmap::CreateSized(1, 1, imRGB48);
  b->SetPixel48(0, 0, 100, 2000, 30000);
  std::vector<TIMRGB> palette(4, TIMRGB{9, 9, 9});
  TIMQuantizer q(*b, palette.data(), 4);
  EXPECT_FALSE(q.IsGray);
  EXPECT_EQ(palette[0], (TIMRGB{9, 9, 9}));
  EXPECT_EQ(q.ColorIndex(TIMRGB{1, 2, 3}), 0);
}

TEST_F(QuantQuantizer, NeuQuantPaletteCoversTheImage) {
  // 4 x 4 blocks of 8 clearly different colours; 8-colour NeuQuant.
  auto b = TIMBitmap::CreateSized(64, 64, im24RGB);
  const TIMRGB colours[8] = {{0, 0, 0},     {255, 255, 255}, {0, 0, 255}, {0, 255, 0},
                             {255, 0, 0},   {0, 255, 255},   {255, 0, 255}, {128, 128, 0}};
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) b->SetPixel24(x, y, colours[((x / 8) + (y / 8)) % 8]);
  QuantizerMethod = 0;
  NeuQuantQuality = 100;
  std::vector<TIMRGB> palette(8);
  // Exact colours come first: give one colour less room to force learning.
  auto with9 = TIMBitmap::CreateSized(64, 64, im24RGB);
  with9->AssignFrom(*b);
  with9->SetPixel24(0, 0, TIMRGB{60, 60, 200});
  TIMQuantizer q(*with9, palette.data(), 8);
  EXPECT_EQ(q.Method, 0);
  for (const TIMRGB& c : colours) {
    const TIMRGB p = palette[q.ColorIndex(c)];
    EXPECT_LE(std::abs(p.Red - c.Red) + std::abs(p.Green - c.Green) + std::abs(p.Blue - c.Blue), 40);
  }
}

TEST_F(QuantQuantizer, RememberedAnswersEqualFreshSearches) {
  auto b = Colours(97, 61, 5000);
  QuantizerMethod = 0;
  std::vector<TIMRGB> p1(256), p2(256);
  TIMQuantizer q1(*b, p1.data(), 256);
  TIMQuantizer q2(*b, p2.data(), 256);
  ASSERT_EQ(p1, p2);
  std::vector<TIMRGB> probes;
  for (int i = 0; i < 300000; ++i)
    probes.push_back(TIMRGB{uint8_t(i * 7), uint8_t(i * 13 >> 3), uint8_t(i >> 10)});
  std::vector<int32_t> forward;
  for (const TIMRGB& c : probes) forward.push_back(q1.ColorIndex(c));
  for (size_t i = probes.size(); i-- > 0;) ASSERT_EQ(q2.ColorIndex(probes[i]), forward[i]) << i;
  for (size_t i = 0; i < probes.size(); i += 97) ASSERT_EQ(q1.ColorIndex(probes[i]), forward[i]);
}

}  // namespace

}  // namespace quant_quantizer_test
