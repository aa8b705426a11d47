#include "imaging/model/transform/imresample_fast.h"
#include "imaging/model/transform/imresample_interp.h"

#include <gtest/gtest.h>

#include <cstring>

namespace resample_engines_test {

namespace {

TPlainImage Gray8(int w, int h, std::vector<uint8_t> px) {
  TPlainImage img(w, h, 8);
  img.Pixels = std::move(px);
  return img;
}

std::vector<uint8_t> Row0(const TPlainImage& img) { return std::vector<uint8_t>(img.Row(0), img.Row(0) + img.Stride()); }

TEST(StretchNearestPlain, ColumnAndRowMaps) {
  TPlainImage src = Gray8(4, 1, {10, 20, 30, 40});
  EXPECT_EQ(Row0(StretchNearestPlain(src, 2, 1, nullptr)), (std::vector<uint8_t>{10, 30}));
  TPlainImage two = Gray8(2, 1, {10, 20});
  EXPECT_EQ(Row0(StretchNearestPlain(two, 4, 1, nullptr)), (std::vector<uint8_t>{10, 10, 20, 20}));
  // 1-bit and 6-byte pixels alike
  TPlainImage bits(4, 1, 1);
  bits.SetBit(2, 0, true);
  TPlainImage b2 = StretchNearestPlain(bits, 2, 3, nullptr);
  EXPECT_FALSE(b2.TestBit(0, 2));
  EXPECT_TRUE(b2.TestBit(1, 2));
  TPlainImage wide(2, 1, 48);
  for (int i = 0; i < 12; ++i) wide.Pixels[i] = static_cast<uint8_t>(i);
  TPlainImage w4 = StretchNearestPlain(wide, 4, 1, nullptr);
  EXPECT_EQ(std::memcmp(w4.At(1, 0), wide.At(0, 0), 6), 0);
  EXPECT_EQ(std::memcmp(w4.At(2, 0), wide.At(1, 0), 6), 0);
}

TEST(StretchNearestPlain, ProgressOnChangeOnly) {
  TPlainImage src(3, 3, 8);
  std::vector<int> p;
  StretchNearestPlain(src, 1, 300, [&](int v) { p.push_back(v); });
  EXPECT_EQ(p.front(), 0);
  EXPECT_EQ(p.back(), static_cast<int>(299 * 100 / 300.5L));
  for (size_t i = 1; i < p.size(); ++i) EXPECT_GT(p[i], p[i - 1]);
}

TEST(FastLinearPlain, SameSizeCopiesAndHalvingAveragesThreeColumns) {
  TPlainImage src = Gray8(6, 1, {0, 30, 60, 90, 120, 150});
  EXPECT_EQ(FastLinearPlain(src, 6, 1, nullptr).Pixels, src.Pixels);
  // Target i averages 2i .. 2i + 2; the last takes column 2i alone.
  EXPECT_EQ(Row0(FastLinearPlain(src, 3, 1, nullptr)), (std::vector<uint8_t>{30, 90, 120}));
}

TEST(FastLinearPlain, HeightOnlyStillAveragesRightNeighbour) {
  TPlainImage src = Gray8(3, 2, {0, 10, 21, 0, 10, 21});
  TPlainImage out = FastLinearPlain(src, 3, 1, nullptr);  // xs = 1, ys = 1/2
  EXPECT_EQ(Row0(out), (std::vector<uint8_t>{5, 15, 21}));
}

TEST(FastLinearPlain, EnlargingInterpolatesWithSeventeenFractionBits) {
  TPlainImage src = Gray8(2, 1, {0, 100});
  EXPECT_EQ(Row0(FastLinearPlain(src, 4, 1, nullptr)), (std::vector<uint8_t>{0, 50, 100, 100}));
  TPlainImage dark = Gray8(2, 1, {100, 0});  // negative difference floors: 100 - 50 = 50
  EXPECT_EQ(Row0(FastLinearPlain(dark, 4, 1, nullptr)), (std::vector<uint8_t>{100, 50, 0, 0}));
  TPlainImage col = Gray8(1, 2, {0, 99});
  TPlainImage tall = FastLinearPlain(col, 1, 4, nullptr);
  EXPECT_EQ(tall.Pixels, (std::vector<uint8_t>{0, 49, 99, 99}));
}

TEST(FastLinearPlain, ProgressEveryRowOfBothPasses) {
  TPlainImage src(4, 3, 24);
  std::vector<int> p;
  FastLinearPlain(src, 8, 5, [&](int v) { p.push_back(v); });
  ASSERT_EQ(p.size(), 8u);  // 3 source rows, 5 target rows
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[3], static_cast<int>(3 * 100 / 8.5L));
  EXPECT_EQ(p[7], static_cast<int>(7 * 100 / 8.5L));
}

TEST(FastLinearMonoPlain, BitsBecomeGrayOrStayBits) {
  TPlainImage bits(2, 1, 1);
  bits.SetBit(0, 0, true);
  TPlainImage same = FastLinearMonoPlain(bits, 2, 1);
  EXPECT_EQ(same.BitsPerPixel, 1);
  TPlainImage up = FastLinearMonoPlain(bits, 4, 1);
  ASSERT_EQ(up.BitsPerPixel, 24);
  // 255 + floor(-255 / 2) = 127
  const uint8_t expected[4] = {255, 127, 0, 0};
  for (int x = 0; x < 4; ++x) {
    for (int c = 0; c < 3; ++c) EXPECT_EQ(up.At(x, 0)[c], expected[x]) << x;
  }
}

TEST(MonoBoxToGray24Plain, CheckerboardShares) {
  TPlainImage bits(4, 4, 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) bits.SetBit(x, y, (x + y) % 2 == 0);
  // fx = fy = 2: box rows/cols 0..1 for index 0 and 1..3 for index 1.
  TPlainImage out = FastLinearMonoPlain(bits, 2, 2);
  ASSERT_EQ(out.BitsPerPixel, 24);
  EXPECT_EQ(out.At(0, 0)[0], 127);        // 2 of 4
  EXPECT_EQ(out.At(1, 0)[1], 255 * 3 / 6);  // rows 0..1, cols 1..3: 3 of 6
  EXPECT_EQ(out.At(1, 1)[2], 255 * 5 / 9);  // rows/cols 1..3: 5 of 9 set
  // Equal blue, green and red everywhere.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(out.At(x, y)[0], out.At(x, y)[1]);
      EXPECT_EQ(out.At(x, y)[1], out.At(x, y)[2]);
    }
}

TEST(MonoBoxToGray24Plain, SubRectangleStaysInside) {
  TPlainImage bits(8, 8, 1);
  for (int y = 4; y < 8; ++y)
    for (int x = 4; x < 8; ++x) bits.SetBit(x, y, true);
  TPlainImage out = MonoBoxToGray24Plain(bits, 4, 4, 7, 7, 2, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(out.At(x, y)[0], 255);
}

TEST(ProjectPlain, ThinLinesSurviveTheirProjection) {
  TPlainImage white(40, 40, 24);
  std::fill(white.Pixels.begin(), white.Pixels.end(), 255);
  for (int y = 0; y < 40; ++y) std::memset(white.At(17, y), 0, 3);
  TPlainImage bw = ProjectPlain(white, 10, 10, false, nullptr);
  ASSERT_EQ(bw.BitsPerPixel, 1);
  int black = 0;
  for (int x = 0; x < 10; ++x) black += !bw.TestBit(x, 5);
  EXPECT_EQ(black, 1);  // the line, one column wide
  EXPECT_FALSE(bw.TestBit(4, 0) && bw.TestBit(5, 0) && bw.TestBit(4, 9) && bw.TestBit(5, 9));
  TPlainImage wb = ProjectPlain(white, 10, 10, true, nullptr);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_TRUE(wb.TestBit(x, y));
}

TEST(ProjectPlain, ChannelOf128IsNeitherLightNorDark) {
  TPlainImage mid(4, 4, 24);
  std::fill(mid.Pixels.begin(), mid.Pixels.end(), 128);
  TPlainImage bw = ProjectPlain(mid, 2, 2, false, nullptr);
  TPlainImage wb = ProjectPlain(mid, 2, 2, true, nullptr);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) {
      EXPECT_TRUE(bw.TestBit(x, y));   // nothing dark: stays set
      EXPECT_FALSE(wb.TestBit(x, y));  // nothing light: stays clear
    }
}

TEST(InterpolateResamplePlain, ReductionIsAnAreaAverage) {
  TPlainImage src = Gray8(4, 4, {0, 10, 100, 101,  //
                                 20, 31, 102, 103,  //
                                 0, 0, 255, 255,    //
                                 0, 1, 255, 255});
  for (bool bicubic : {false, true}) {
    TPlainImage out = InterpolateResamplePlain(src, 2, 2, bicubic, nullptr);
    EXPECT_EQ(out.Pixels, (std::vector<uint8_t>{15, 101, 0, 255})) << bicubic;
  }
}

TEST(InterpolateResamplePlain, EnlargingSamplesAtSegmentEnds) {
  // 2 -> 4 across: segments end half-way (0.5) and at the far border (1),
  // where the sample is the next pixel (the last repeats itself).
  TPlainImage src = Gray8(2, 1, {0, 100});
  EXPECT_EQ(Row0(InterpolateResamplePlain(src, 4, 1, false, nullptr)), (std::vector<uint8_t>{50, 100, 100, 100}));
}

TEST(InterpolateResamplePlain, BicubicStripesClampWithoutWrapping) {
  TPlainImage src(8, 8, 24);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) std::memset(src.At(x, y), x % 2 ? 255 : 0, 3);
  std::vector<int> progress;
  TPlainImage out = InterpolateResamplePlain(src, 29, 31, true, [&](int v) { progress.push_back(v); });
  bool sawZero = false, sawFull = false;
  for (int y = 0; y < out.Height; ++y)
    for (int x = 0; x < out.Width; ++x) {
      sawZero |= out.At(x, y)[0] == 0;
      sawFull |= out.At(x, y)[0] == 255;
    }
  EXPECT_TRUE(sawZero);
  EXPECT_TRUE(sawFull);
  ASSERT_EQ(progress.size(), 31u);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(progress.front(), static_cast<int>(1 / 31.0L * 100));
}

TEST(InterpolateResamplePlain, SixteenBitSamplesClampTo65535) {
  TPlainImage src(4, 1, 16);
  const uint16_t v[4] = {0, 65535, 65535, 0};
  std::memcpy(src.Pixels.data(), v, 8);
  TPlainImage out = InterpolateResamplePlain(src, 13, 1, true, nullptr);
  for (int x = 0; x < 13; ++x) {
    uint16_t s;
    std::memcpy(&s, out.Row(0) + 2 * x, 2);
    EXPECT_LE(s, 65535);
  }
  uint16_t mid;
  std::memcpy(&mid, out.Row(0) + 2 * 5, 2);
  EXPECT_GT(mid, 60000);
  // Many more target pixels than source pixels: every row is still written,
  // and a uniform source stays uniform.
  TPlainImage tall = InterpolateResamplePlain(Gray8(1, 2, {200, 200}), 1, 50000, false, nullptr);
  for (int y = 0; y < 50000; ++y) ASSERT_EQ(*tall.Row(y), 200) << y;
}

TEST(InterpolateResamplePlain, UniformStaysUniform) {
  const int sizes[][4] = {{7, 5, 13, 11}, {40, 30, 9, 7}, {10, 3, 3, 10}, {3, 10, 10, 3}, {1, 1, 5, 5}, {9, 9, 9, 9}};
  for (bool bicubic : {false, true}) {
    for (const auto& z : sizes) {
      for (int bits : {8, 24, 16, 48}) {
        TPlainImage src(z[0], z[1], bits);
        std::fill(src.Pixels.begin(), src.Pixels.end(), 0xB3);
        TPlainImage out = InterpolateResamplePlain(src, z[2], z[3], bicubic, nullptr);
        ASSERT_EQ(out.Pixels.size(), static_cast<size_t>(z[2]) * z[3] * bits / 8);
        for (uint8_t p : out.Pixels) ASSERT_EQ(p, 0xB3) << bicubic << " " << bits << " " << z[0] << "->" << z[2];
      }
    }
  }
}

TEST(CubicClamp, KnotsAndClamp) {
  EXPECT_EQ(CubicClamp(9, 10, 20, 7, 255, 0, 0), 10);
  EXPECT_EQ(CubicClamp(9, 10, 20, 7, 255, 0, 1), 20);
  EXPECT_EQ(CubicClamp(255, 0, 0, 255, 255, 0, 0.5), 0);       // -31.875 clamps to 0
  EXPECT_EQ(CubicClamp(0, 255, 255, 0, 255, 0, 0.5), 255);     // 286.875 clamps
  EXPECT_NEAR(static_cast<double>(CubicClamp(0, 100, 200, 300, 1000, 0, 0.5)), 150, 1e-12);
}

}  // namespace

}  // namespace resample_engines_test
