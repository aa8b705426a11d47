#include "imaging/model/transform/imrotate_interp.h"
#include "imaging/model/transform/imrotate_shear.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <utility>

namespace rotate_plain_test {

namespace {

TPlainImage Numbered(int w, int h, int bpp) {
  TPlainImage img(w, h, bpp);
  for (size_t i = 0; i < img.Pixels.size(); ++i) img.Pixels[i] = static_cast<uint8_t>(i * 37 + 11);
  return img;
}

TEST(ShearBlend, RoundsHalvesToEvenAndClamps) {
  struct Row {
    int p, q, a, expected;
  } rows[] = {
      {10, 20, 2048, 16},    // (20480 + 40960 + 2048) / 4096 = 15.5 -> 16
      {10, 21, 2048, 16},    // 15.5 + 0.5 = 16.0 exactly
      {0, 6, 0, 6},          // 6.5 -> 6
      {0, 7, 0, 8},          // 7.5 -> 8: an odd value comes out one higher
      {0, 255, 0, 255},      // 255.5 -> 256, clamped
      {0, 255, -2048, 255},  // extrapolates past the top
      {255, 0, -2048, 0},    // and below the bottom
      {100, 200, 1000, 176}, // (100000 + 630400 + 2048) / 4096 = 178.8... see below
  };
  for (const Row& r : rows) {
    if (r.a == 1000) continue;
    EXPECT_EQ(ShearBlend(r.p, r.q, r.a, 4096 - r.a), r.expected) << r.p << " " << r.q << " " << r.a;
  }
  // (100 * 1000 + 200 * 3096 + 2048) / 4096 = 175.6 -> 176
  EXPECT_EQ(ShearBlend(100, 200, 1000, 3096), 176);
}

TEST(ShearSizes, ThirtyDegreesOnHundredByFifty) {
  TShearSizes z = ShearRotateSizes(100, 50, 30);
  EXPECT_EQ(std::make_tuple(z.W1, z.D1, z.H2, z.D2, z.H3, z.W3), std::make_tuple(114, 7, 108, 14, 94, 112));
  TShearSizes neg = ShearRotateSizes(100, 50, -30);
  EXPECT_EQ(std::make_tuple(neg.W3, neg.H3), std::make_tuple(112, 94));
}

TEST(ShearSizes, NeverEmptyForSmallImages) {
  for (int w = 1; w <= 6; ++w) {
    for (int h = 1; h <= 6; ++h) {
      for (long double r : {0.001L, -0.001L, 1.0L, 12.5L, -30.0L, 44.999L, 45.0L, -45.0L}) {
        TShearSizes z = ShearRotateSizes(w, h, r);
        EXPECT_GE(z.W3, 1) << w << "x" << h << " " << static_cast<double>(r);
        EXPECT_GE(z.H3, 1) << w << "x" << h << " " << static_cast<double>(r);
      }
    }
  }
}

TEST(RotateStandardPlain, QuarterAndHalfTurnsAreExact) {
  for (int bpp : {8, 24}) {
    const TPlainImage src = Numbered(5, 3, bpp);
    const int C = bpp / 8;
    const uint8_t bg[3] = {1, 2, 3};
    struct Case {
      double angle;
      int w, h;
    } cases[] = {{90, 3, 5}, {-90, 3, 5}, {270, 3, 5}, {180, 5, 3}, {-180, 5, 3}, {360, 5, 3}, {450, 3, 5}, {720, 5, 3}};
    for (const Case& c : cases) {
      TPlainImage img = src;
      RotateStandardPlain(img, true, bg, c.angle, nullptr);
      ASSERT_EQ(img.Width, c.w) << c.angle;
      ASSERT_EQ(img.Height, c.h) << c.angle;
      for (int y = 0; y < img.Height; ++y) {
        for (int x = 0; x < img.Width; ++x) {
          int sx, sy;
          const double a = c.angle - 360 * static_cast<int>(c.angle / 360);
          if (a == 90 || a == -270) {  // counter-clockwise: Dest(x, y) = Source(W - 1 - y, x)
            sx = src.Width - 1 - y;
            sy = x;
          } else if (a == -90 || a == 270) {  // clockwise: Dest(x, y) = Source(y, H - 1 - x)
            sx = y;
            sy = src.Height - 1 - x;
          } else if (a == 180 || a == -180) {
            sx = src.Width - 1 - x;
            sy = src.Height - 1 - y;
          } else {
            sx = x;
            sy = y;
          }
          for (int k = 0; k < C; ++k) ASSERT_EQ(img.At(x, y)[k], src.At(sx, sy)[k]) << c.angle << " " << x << "," << y;
        }
      }
    }
  }
}

TEST(RotateStandardPlain, ThirtyDegreesGivesShearSize) {
  TPlainImage img(100, 50, 24);
  const uint8_t bg[3] = {0, 0, 0};
  std::vector<int> progress;
  RotateStandardPlain(img, true, bg, 30, [&](int v) { progress.push_back(v); });
  EXPECT_EQ(img.Width, 112);
  EXPECT_EQ(img.Height, 94);
  // One call per row of the first pass, per column of the second and per row of the third.
  EXPECT_EQ(progress.size(), 50u + 114u + 94u);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), static_cast<int>((50 + 114 + 93) * 100.0L / (50 + 114 + 94)));
}

TEST(RotateStandardPlain, FortySixDegreesTurnsAQuarterThenShearsBack) {
  const TPlainImage src = Numbered(9, 4, 24);
  const uint8_t bg[3] = {9, 9, 9};
  TPlainImage a = src;
  RotateStandardPlain(a, true, bg, 46, nullptr);
  TPlainImage b = ShearRotate(QuarterTurnCCW(src), -44, true, bg, nullptr);
  EXPECT_EQ(a.Width, b.Width);
  EXPECT_EQ(a.Height, b.Height);
  EXPECT_EQ(a.Pixels, b.Pixels);
}

TEST(RotateStandardPlain, WithoutAntialiasNoNewColoursAppear) {
  const TPlainImage src = Numbered(13, 7, 24);
  const uint8_t bg[3] = {200, 201, 202};
  std::set<std::tuple<int, int, int>> colours = {{200, 201, 202}};
  for (int y = 0; y < src.Height; ++y) {
    for (int x = 0; x < src.Width; ++x) colours.insert({src.At(x, y)[0], src.At(x, y)[1], src.At(x, y)[2]});
  }
  for (double angle : {12.5, -33.0, 45.0, 100.0, -170.25}) {
    TPlainImage img = src;
    RotateStandardPlain(img, false, bg, angle, nullptr);
    for (int y = 0; y < img.Height; ++y) {
      for (int x = 0; x < img.Width; ++x) {
        EXPECT_TRUE(colours.count({img.At(x, y)[0], img.At(x, y)[1], img.At(x, y)[2]})) << angle;
      }
    }
  }
}

TEST(RotateStandardPlain, AntialiasOnUniformImageRaisesOddValuesByOne) {
  // Every blend of two equal values v lands on v + 0.5, which rounds to the
  // even neighbour: even values stay, odd values come out one higher.
  for (uint8_t v : {100, 101}) {
    TPlainImage img(20, 10, 8);
    std::fill(img.Pixels.begin(), img.Pixels.end(), v);
    RotateStandardPlain(img, true, &v, 20, nullptr);
    if (v % 2 == 0) {
      for (uint8_t p : img.Pixels) ASSERT_EQ(p, v);
    } else {
      EXPECT_EQ(*img.At(img.Width / 2, img.Height / 2), v + 1);
    }
  }
}

TEST(RotateStandardPlain, OneAndThreeBytesGiveTheSameGeometry) {
  for (double angle : {7.5, 30.0, -44.0, 46.0, 135.0, -200.0}) {
    TPlainImage rgb(31, 17, 24), alpha(31, 17, 8);
    const uint8_t bg[3] = {0, 0, 0};
    RotateStandardPlain(rgb, true, bg, angle, nullptr);
    RotateStandardPlain(alpha, true, bg, angle, nullptr);
    EXPECT_EQ(rgb.Width, alpha.Width) << angle;
    EXPECT_EQ(rgb.Height, alpha.Height) << angle;
  }
}

TEST(RotateStandardPlain, NonFiniteAngleChangesNothing) {
  TPlainImage img = Numbered(4, 4, 24);
  const TPlainImage before = img;
  const uint8_t bg[3] = {};
  RotateStandardPlain(img, true, bg, std::numeric_limits<double>::infinity(), nullptr);
  RotateStandardPlain(img, true, bg, std::numeric_limits<double>::quiet_NaN(), nullptr);
  EXPECT_EQ(img.Pixels, before.Pixels);
  // A huge finite angle is reduced within one turn without overflow.
  RotateStandardPlain(img, true, bg, 1e300, nullptr);
  EXPECT_GT(img.Width, 0);
}

TEST(RotateTruncatedPlain, MultiplesOfNinetyAreExactTurns) {
  const TPlainImage bits = Numbered(11, 5, 1);
  const TPlainImage bytes = Numbered(11, 5, 8);
  for (const TPlainImage* src : {&bits, &bytes}) {
    EXPECT_EQ(RotateTruncatedPlain(*src, 0, 90, nullptr).Pixels, QuarterTurnCCW(*src).Pixels);
    EXPECT_EQ(RotateTruncatedPlain(*src, 0, -90, nullptr).Pixels, QuarterTurnCW(*src).Pixels);
    EXPECT_EQ(RotateTruncatedPlain(*src, 0, 270, nullptr).Pixels, QuarterTurnCW(*src).Pixels);
    EXPECT_EQ(RotateTruncatedPlain(*src, 0, 180, nullptr).Pixels, HalfTurn(*src).Pixels);
    // 360 and 450 would lose a row and a column through the truncated cosine.
    TPlainImage full = RotateTruncatedPlain(*src, 0, 360, nullptr);
    EXPECT_EQ(full.Width, 11);
    EXPECT_EQ(full.Pixels, src->Pixels);
    EXPECT_EQ(RotateTruncatedPlain(*src, 0, 450, nullptr).Pixels, QuarterTurnCCW(*src).Pixels);
  }
}

TEST(RotateTruncatedPlain, HalfTurnOfOddWidthBitsStartsWithLastPixel) {
  TPlainImage img(10, 2, 1);
  img.SetBit(9, 1, true);  // bottom-right pixel
  img.SetBit(0, 0, true);  // top-left pixel
  TPlainImage out = RotateTruncatedPlain(img, 0, 180, nullptr);
  EXPECT_TRUE(out.TestBit(0, 0));
  EXPECT_TRUE(out.TestBit(9, 1));
  int set = 0;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) set += out.TestBit(x, y);
  EXPECT_EQ(set, 2);
}

TEST(RotateTruncatedPlain, FortyFiveDegreesWithWhiteBackgroundSetsCorners) {
  TPlainImage img(40, 40, 1);  // all black
  std::vector<int> progress;
  TPlainImage out = RotateTruncatedPlain(img, 1, 45, [&](int v) { progress.push_back(v); });
  // c = s = 0.7071: L = M = Trunc(40 * 0.7071 * 2) = 56
  EXPECT_EQ(out.Width, 56);
  EXPECT_EQ(out.Height, 56);
  EXPECT_TRUE(out.TestBit(0, 0));
  EXPECT_TRUE(out.TestBit(55, 55));
  EXPECT_FALSE(out.TestBit(28, 28));
  EXPECT_EQ(progress.size(), 56u);
  EXPECT_EQ(progress.back(), 55 * 100 / 56);
  TPlainImage black = RotateTruncatedPlain(img, 0, 45, nullptr);
  EXPECT_FALSE(black.TestBit(0, 0));
}

TEST(RotateInterpolatedPlain, FortyFiveDegreesOnHundredByFifty) {
  TPlainImage img(100, 50, 24);
  const uint8_t bg[3] = {255, 255, 255};
  for (TIMRotateQuality q : {rqBilinear, rqBicubic}) {
    TPlainImage out = RotateInterpolatedPlain(img, bg, q, 45, nullptr);
    EXPECT_EQ(out.Width, 107);
    EXPECT_EQ(out.Height, 107);
    EXPECT_EQ(out.At(0, 0)[0], 255);  // corner: background, also through the bicubic sum
    EXPECT_EQ(out.At(53, 53)[1], 0);     // centre: the black picture
  }
  TPlainImage alpha(100, 50, 8);
  const uint8_t zero = 0;
  TPlainImage a = RotateInterpolatedPlain(alpha, &zero, rqBilinear, 45, nullptr);
  EXPECT_EQ(a.Width, 107);
}

TEST(RotateInterpolatedPlain, BicubicUndershootClampsToZero) {
  // Row 255, 0, 0, 0 sampled half-way between the two middle zeros: the
  // weight of the white pixel is -0.125, a sum of -31.875.
  TPlainImage img(4, 1, 8);
  img.Pixels = {255, 0, 0, 0};
  const uint8_t bg = 0;
  uint8_t v = 99;
  SampleBicubic(img, 1.5L, 0.0L, &bg, &v);
  EXPECT_EQ(v, 0);
  SampleBicubic(img, 0.0L, 0.0L, &bg, &v);
  EXPECT_EQ(v, 255);
  // Overshoot clamps to 255: 0, 255, 255, 255 at 1.5 gives 255 + 31.875.
  img.Pixels = {0, 255, 255, 255};
  SampleBicubic(img, 1.5L, 0.0L, &bg, &v);
  EXPECT_EQ(v, 255);
}

TEST(RotateInterpolatedPlain, UniformAreasStayUniform) {
  TPlainImage img(30, 20, 24);
  std::fill(img.Pixels.begin(), img.Pixels.end(), 201);
  const uint8_t bg[3] = {201, 201, 201};
  for (TIMRotateQuality q : {rqBilinear, rqBicubic}) {
    for (double angle : {3.0, 30.0, -71.5}) {
      TPlainImage out = RotateInterpolatedPlain(img, bg, q, angle, nullptr);
      for (uint8_t p : out.Pixels) ASSERT_EQ(p, 201) << q << " " << angle;
    }
  }
}

TEST(RotateInterpolatedPlain, BilinearMixesNeighbours) {
  TPlainImage img(2, 2, 8);
  img.Pixels = {0, 100, 200, 50};
  const uint8_t bg = 0;
  uint8_t v = 0;
  SampleBilinear(img, 0.5L, 0.0L, &bg, &v);
  EXPECT_EQ(v, 50);
  SampleBilinear(img, 0.5L, 0.5L, &bg, &v);  // top 50, bottom 125 -> 87.5
  EXPECT_EQ(v, 87);
  SampleBilinear(img, 1.0L, 1.0L, &bg, &v);  // neighbours outside are background
  EXPECT_EQ(v, 50);
}

TEST(RotateGeneralPlain, QuarterTurnLosesARowAndColumnToTheFrame) {
  // The plain engine keeps its framing arithmetic; the component never sends
  // it whole quarter turns.
  TPlainImage img = Numbered(8, 5, 16);
  const uint8_t bg[2] = {0, 0};
  TPlainImage out = RotateGeneralPlain(img, bg, 90, nullptr);
  EXPECT_EQ(out.Width, 4);
  EXPECT_EQ(out.Height, 7);
}

TEST(RotateNearestPlain, OneBitLayerKeepsOutsideClear) {
  TPlainImage img(20, 10, 1);
  std::fill(img.Pixels.begin(), img.Pixels.end(), 0xFF);
  const uint8_t bg = 0;
  TPlainImage out = RotateNearestPlain(img, &bg, 30, nullptr);
  // Nearest(cos 30 * 20 + sin 30 * 10) = Nearest(22.32) = 22,
  // Nearest(sin 30 * 20 + cos 30 * 10) = Nearest(18.66) = 19
  EXPECT_EQ(out.Width, 22);
  EXPECT_EQ(out.Height, 19);
  EXPECT_FALSE(out.TestBit(0, 0));
  EXPECT_FALSE(out.TestBit(21, 18));
  EXPECT_TRUE(out.TestBit(11, 9));
}

// The turn that draws turned layers moves every pixel of a quarter or half
// turn: W x H becomes H x W (or stays W x H), nothing lost at an edge,
// nothing doubled, in every depth.
TEST(RotateNearestPlain, QuarterAndHalfTurnsAreExact) {
  const uint8_t bg[3] = {0, 0, 0};
  for (int bpp : {1, 8, 24}) {
    for (auto [w, h] : {std::pair{11, 5}, std::pair{6, 9}, std::pair{1, 4}}) {
      const TPlainImage src = Numbered(w, h, bpp);
      SCOPED_TRACE(testing::Message() << bpp << " bits, " << w << " x " << h);
      EXPECT_EQ(RotateNearestPlain(src, bg, 90, nullptr).Pixels, QuarterTurnCCW(src).Pixels);
      EXPECT_EQ(RotateNearestPlain(src, bg, 450, nullptr).Pixels, QuarterTurnCCW(src).Pixels);
      EXPECT_EQ(RotateNearestPlain(src, bg, -90, nullptr).Pixels, QuarterTurnCW(src).Pixels);
      EXPECT_EQ(RotateNearestPlain(src, bg, 270, nullptr).Pixels, QuarterTurnCW(src).Pixels);
      EXPECT_EQ(RotateNearestPlain(src, bg, 180, nullptr).Pixels, HalfTurn(src).Pixels);
      EXPECT_EQ(RotateNearestPlain(src, bg, -180, nullptr).Pixels, HalfTurn(src).Pixels);
      // A whole turn gives the picture back (two half turns: the spare bits
      // at the end of 1-bit rows cleared).
      EXPECT_EQ(RotateNearestPlain(src, bg, 360, nullptr).Pixels, HalfTurn(HalfTurn(src)).Pixels);
    }
  }
}

// Turned by 45 degrees, a 5 x 5 square becomes a diamond in a box of
// Nearest(5 sqrt 2) = 7 pixels each way; turned counter-clockwise, its top
// left corner goes to the left end, the top right one to the top, the bottom
// right one to the right, the bottom left one to the bottom. Each pixel
// centre (i + 1/2, y + 1/2), taken back about the middles (3.5, 3.5) and
// (2.5, 2.5) and floored, names its source pixel (an odd size puts no centre
// on a pixel edge); the box outside the diamond keeps the background.
TEST(RotateNearestPlain, FortyFiveDegreesTurnsASquareIntoADiamond) {
  TPlainImage img(5, 5, 8);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) *img.At(x, y) = static_cast<uint8_t>(10 + 10 * y + x);
  const uint8_t bg = 0;
  const TPlainImage out = RotateNearestPlain(img, &bg, 45, nullptr);
  ASSERT_EQ(out.Width, 7);
  ASSERT_EQ(out.Height, 7);
  const uint8_t expected[7][7] = {
      {0, 0, 0, 14, 0, 0, 0},        // the top right corner
      {0, 0, 13, 23, 24, 0, 0},      //
      {0, 11, 22, 23, 33, 44, 0},    //
      {10, 21, 21, 32, 43, 43, 54},  // top left at the left end, bottom right at the right
      {0, 20, 31, 41, 42, 53, 0},    //
      {0, 0, 40, 41, 51, 0, 0},      //
      {0, 0, 0, 50, 0, 0, 0},        // the bottom left corner
  };
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(*out.At(x, y), expected[y][x]) << x << "," << y;
}

}  // namespace

}  // namespace rotate_plain_test
