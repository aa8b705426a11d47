#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "imaging/model/quant/neurquant.h"
#include "imaging/model/quant/stdquant.h"

namespace quant_engines_test {

namespace {

// A 24-bit image in plain memory, rows top first.
struct Image {
  int32_t width;
  int32_t height;
  std::vector<uint8_t> bytes;
  Image(int32_t w, int32_t h) : width(w), height(h), bytes(static_cast<size_t>(w) * h * 3) {}
  void Set(int32_t x, int32_t y, TIMRGB c) {
    uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = c.Blue;
    p[1] = c.Green;
    p[2] = c.Red;
  }
  TIMRgbRowSource Source() const {
    return {width, height, [this](int32_t y) {
              EXPECT_GE(y, 0);
              EXPECT_LT(y, height);
              return &bytes[static_cast<size_t>(y) * width * 3];
            }};
  }
};

TIMRGB Rgb(int r, int g, int b) {
  return TIMRGB{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
}

Image Filled(int32_t w, int32_t h, TIMRGB c) {
  Image img(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) img.Set(x, y, c);
  return img;
}

TEST(QuantBoxSplit, OneColourAndOneCellGiveOneBox) {
  TIMRGB palette[4] = {Rgb(1, 2, 3), Rgb(1, 2, 3), Rgb(1, 2, 3), Rgb(1, 2, 3)};
  auto white = Filled(5, 4, Rgb(255, 255, 255));
  auto s = BuildBoxSplitPalette(white.Source(), palette, 4);
  EXPECT_EQ(s->BoxCount, 1);
  EXPECT_EQ(palette[0], Rgb(248, 248, 248));
  EXPECT_EQ(palette[1], Rgb(1, 2, 3));  // untouched

  Image near(2, 1);
  near.Set(0, 0, Rgb(64, 128, 200));
  near.Set(1, 0, Rgb(71, 135, 207));  // same five-bit cell
  s = BuildBoxSplitPalette(near.Source(), palette, 4);
  EXPECT_EQ(s->BoxCount, 1);
  EXPECT_EQ(palette[0], Rgb(64, 128, 200));
}

TEST(QuantBoxSplit, DistinctColoursGetTheirOwnBoxes) {
  // Wider than 16 bits: the size must not be cut to 4464.
  Image img(70000, 2);
  for (int32_t x = 0; x < img.width; ++x) {
    img.Set(x, 0, Rgb(16, 200, 40));
    img.Set(x, 1, Rgb(240, 8, 120));
  }
  TIMRGB palette[2];
  auto s = BuildBoxSplitPalette(img.Source(), palette, 2);
  ASSERT_EQ(s->BoxCount, 2);
  EXPECT_EQ(s->PixelCount, 140000);
  const int a = BoxSplitColorIndex(*s, Rgb(16, 200, 40));
  const int b = BoxSplitColorIndex(*s, Rgb(240, 8, 120));
  EXPECT_NE(a, b);
  EXPECT_EQ(palette[a], Rgb(16, 200, 40));
  EXPECT_EQ(palette[b], Rgb(240, 8, 120));
  // A colour far from both boxes falls in no box: index 0.
  EXPECT_EQ(BoxSplitColorIndex(*s, Rgb(0, 0, 255)), 0);
}

TEST(QuantBoxSplit, StopsWhenNoBoxCanBeSplit) {
  Image img(4, 1);
  img.Set(0, 0, Rgb(0, 0, 0));
  img.Set(1, 0, Rgb(255, 0, 0));
  img.Set(2, 0, Rgb(0, 255, 0));
  img.Set(3, 0, Rgb(0, 0, 255));
  TIMRGB palette[16];
  auto s = BuildBoxSplitPalette(img.Source(), palette, 16);
  EXPECT_EQ(s->BoxCount, 4);
  std::vector<TIMRGB> got(palette, palette + 4);
  for (TIMRGB c : {Rgb(0, 0, 0), Rgb(248, 0, 0), Rgb(0, 248, 0), Rgb(0, 0, 248)}) {
    EXPECT_NE(std::find(got.begin(), got.end(), c), got.end());
    EXPECT_EQ(palette[BoxSplitColorIndex(*s, c)], c);
  }
}

TEST(QuantBoxSplit, GradientUsesEveryBoxAndMapsToNearbyEntries) {
  Image img(64, 64);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) img.Set(x, y, Rgb(x * 4, y * 4, (x + y) * 2));
  TIMRGB palette[16];
  auto s = BuildBoxSplitPalette(img.Source(), palette, 16);
  EXPECT_EQ(s->BoxCount, 16);
  int64_t total = 0;
  for (int32_t y = 0; y < 64; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      const TIMRGB c = Rgb(x * 4, y * 4, (x + y) * 2);
      const int i = BoxSplitColorIndex(*s, c);
      ASSERT_LT(i, 16);
      // Every image colour lies inside the box it maps to.
      const ColorBox& box = s->Boxes[i];
      const int v[3] = {c.Red >> 3, c.Green >> 3, c.Blue >> 3};
      for (int ch = 0; ch < 3; ++ch) {
        EXPECT_GE(v[ch], box.Lo[ch]);
        EXPECT_LT(v[ch], box.Hi[ch]);
      }
      const TIMRGB p = palette[i];
      total += std::abs(p.Red - c.Red) + std::abs(p.Green - c.Green) + std::abs(p.Blue - c.Blue);
    }
  }
  EXPECT_LT(total / 4096, 64);  // 16 cells of a 256 x 256 plane
}

TEST(QuantNeuQuant, SamplingFactor) {
  EXPECT_EQ(NeuQuantSamplingFactor(0), 1);
  EXPECT_EQ(NeuQuantSamplingFactor(1999), 1);
  EXPECT_EQ(NeuQuantSamplingFactor(2000), 2);
  EXPECT_EQ(NeuQuantSamplingFactor(150000), 15);
  EXPECT_EQ(NeuQuantSamplingFactor(int64_t{1} << 40), 30);
}

TEST(QuantNeuQuant, QualityPicksTheSamplingFactor) {
  auto img = Filled(10, 10, Rgb(10, 20, 30));
  TIMRGB palette[8];
  EXPECT_EQ(BuildNeuQuantPalette(img.Source(), palette, 8, 100)->SampleFac, 1);
  EXPECT_EQ(BuildNeuQuantPalette(img.Source(), palette, 8, 0)->SampleFac, 30);
  EXPECT_EQ(BuildNeuQuantPalette(img.Source(), palette, 8, 50)->SampleFac, 15);
  EXPECT_EQ(BuildNeuQuantPalette(img.Source(), palette, 8, -1)->SampleFac, 1);
}

TEST(QuantNeuQuant, SearchFindsTheNearestNeuron) {
  std::mt19937 rng(7);
  Image img(97, 53);  // fewer pixels than twice the prime step in a row
  for (int32_t y = 0; y < img.height; ++y)
    for (int32_t x = 0; x < img.width; ++x)
      img.Set(x, y, Rgb(rng() % 256, rng() % 256, rng() % 256));
  TIMRGB palette[64];
  auto net = BuildNeuQuantPalette(img.Source(), palette, 64, 100);
  for (int i = 0; i < 2000; ++i) {
    const TIMRGB c = Rgb(rng() % 256, rng() % 256, rng() % 256);
    const int got = NeuQuantColorIndex(*net, c);
    ASSERT_GE(got, 0);
    ASSERT_LT(got, 64);
    auto dist = [&](const TIMRGB& p) {
      return std::abs(p.Red - c.Red) + std::abs(p.Green - c.Green) + std::abs(p.Blue - c.Blue);
    };
    int best = 1000;
    for (const TIMRGB& p : palette) best = std::min(best, dist(p));
    EXPECT_EQ(dist(palette[got]), best);
  }
}

TEST(QuantNeuQuant, LearnsTheColoursOfASmallImage) {
  // Fewer pixels than the prime step: rows are read modulo the height.
  Image img(4, 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x)
      img.Set(x, y, x < 2 ? Rgb(250, 10, 10) : Rgb(10, 10, 250));
  TIMRGB palette[16];
  auto net = BuildNeuQuantPalette(img.Source(), palette, 16, -1);
  const TIMRGB red = palette[NeuQuantColorIndex(*net, Rgb(250, 10, 10))];
  const TIMRGB blue = palette[NeuQuantColorIndex(*net, Rgb(10, 10, 250))];
  EXPECT_GT(red.Red, 200);
  EXPECT_LT(red.Blue, 60);
  EXPECT_GT(blue.Blue, 200);
  EXPECT_LT(blue.Red, 60);
}

TEST(QuantNeuQuant, SamplesImagesAbove700Megapixels) {
  // 3 x width x height exceeds 32 bits; every sample must stay inside.
  const int32_t width = 70000;
  const int32_t height = 10300;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3, 0);
  for (int32_t x = 0; x < width; ++x) row[x * 3 + 2] = 200;  // red
  int32_t maxRow = -1;
  TIMRgbRowSource src{width, height, [&](int32_t y) {
                        maxRow = std::max(maxRow, y);
                        EXPECT_LT(y, height);
                        return row.data();
                      }};
  TIMRGB palette[1];
  auto net = BuildNeuQuantPalette(src, palette, 1, 0);
  EXPECT_EQ(net->LengthCount, int64_t{3} * width * height);
  EXPECT_GT(maxRow, height / 2);  // samples reach the lower half
  EXPECT_GT(palette[0].Red, 150);
  EXPECT_EQ(NeuQuantColorIndex(*net, Rgb(0, 0, 0)), 0);
}

}  // namespace

}  // namespace quant_engines_test
