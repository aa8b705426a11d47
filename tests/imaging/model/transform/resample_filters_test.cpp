#include "imaging/model/transform/imresample_filters.h"
#include "imaging/model/transform/imresample_passes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace resample_filters_test {

namespace {

struct KernelCase {
  const char* name;
  TResampleKernel kernel;
};

const KernelCase kKernels[] = {
    {"Triangle", {TriangleFilter, 1.0}}, {"Hermite", {HermiteFilter, 1.0}}, {"Bell", {BellFilter, 1.5}},
    {"BSpline", {BSplineFilter, 2.0}},   {"Lanczos3", {Lanczos3Filter, 3.0}}, {"Mitchell", {MitchellFilter, 2.0}},
    {"Box", {BoxFilter, 1.0}},           {"Linear", {LinearFilter, 1.0}},
};

// A plain single- or three-channel image resampled through the reference passes.
std::vector<uint8_t> Resample(const std::vector<uint8_t>& src, int channels, int sw, int sh, int tw, int th,
                              const TResampleKernel& kernel, std::vector<int>* progress = nullptr,
                              int strip = 256) {
  std::vector<uint8_t> dst(static_cast<size_t>(tw) * th * channels, 0xEE);
  const size_t srcStride = static_cast<size_t>(sw) * channels;
  ResampleKernelRows(
      channels, sw, sh, tw, th, kernel, [&](int32_t y) { return src.data() + srcStride * y; },
      [&](int32_t y, int32_t x0, int32_t x1, const uint8_t* px) {
        std::copy(px, px + (x1 - x0) * channels, dst.data() + (static_cast<size_t>(y) * tw + x0) * channels);
      },
      progress ? TResamplePercent([progress](int32_t v) { progress->push_back(v); }) : TResamplePercent(), strip);
  return dst;
}

TEST(ResampleKernels, ValuesAtKnownPoints) {
  struct Row {
    TResampleKernelFunc f;
    double x, expected;
  } rows[] = {
      {TriangleFilter, 0.5, 0.5},      {TriangleFilter, -0.25, 0.75},   {TriangleFilter, 1.0, 0.0},
      {HermiteFilter, 0.5, 0.5},       {HermiteFilter, 0.0, 1.0},       {BellFilter, 0.0, 0.75},
      {BellFilter, 1.0, 0.125},        {BellFilter, 1.5, 0.0},          {BSplineFilter, 0.0, 2.0 / 3},
      {BSplineFilter, -1.0, 1.0 / 6},  {BSplineFilter, 2.0, 0.0},       {Lanczos3Filter, 0.0, 1.0},
      {Lanczos3Filter, 3.0, 0.0},      {MitchellFilter, 0.0, 16.0 / 18}, {MitchellFilter, 1.0, 1.0 / 18},
      {MitchellFilter, 2.0, 0.0},      {BoxFilter, 0.5, 1.0},           {BoxFilter, -0.5, 0.0},
      {BoxFilter, 0.0, 1.0},           {LinearFilter, -1.0, 0.0},       {LinearFilter, -0.25, 0.75},
      {LinearFilter, 0.25, 0.75},      {LinearFilter, 1.0, 0.0},        {Sinc, 0.5, 2 / M_PI},
  };
  for (const Row& r : rows) EXPECT_NEAR(r.f(r.x), r.expected, 1e-15) << r.x;
  // Lanczos3 at 1.5: sinc(1.5) * sinc(0.5)
  EXPECT_NEAR(Lanczos3Filter(1.5), (-1 / (1.5 * M_PI)) * (2 / M_PI), 1e-15);
}

TEST(ResampleScale, SideOfOneUsesPlainRatio) {
  EXPECT_EQ(ResampleScale(1, 5), 5.0L);
  EXPECT_EQ(ResampleScale(10, 20), 19.0L / 9);
  EXPECT_EQ(ResampleScale(2, 3), 2.0L);
  EXPECT_EQ(ResampleScale(100, 50), 49.0L / 99);
  EXPECT_EQ(ResampleScale(7, 1), 1.0L / 7);
}

TEST(ContributorLists, TwoToThreeTriangle) {
  TContributorLists l = BuildContributorLists({TriangleFilter, 1.0}, ResampleScale(2, 3), 2, 3);
  ASSERT_EQ(l.Count, 3);
  ASSERT_EQ(l.ListSize(0), 1);
  EXPECT_EQ(l.Pixel[0], 0);
  EXPECT_EQ(l.Weight[0], 256);
  ASSERT_EQ(l.ListSize(1), 2);
  EXPECT_EQ(l.Pixel[1], 0);
  EXPECT_EQ(l.Weight[1], 128);
  EXPECT_EQ(l.Pixel[2], 1);
  EXPECT_EQ(l.Weight[2], 128);
  ASSERT_EQ(l.ListSize(2), 1);
  EXPECT_EQ(l.Pixel[3], 1);
  EXPECT_EQ(l.Weight[3], 256);
}

// Four pixels to two with the triangle: scale 1/3, width 3, weights
// Nearest(k(d / 3) * 256 / 3) = 85, 57, 28, mirrored at both borders.
TEST(ContributorLists, ReductionMirrorsAtBorders) {
  TContributorLists l = BuildContributorLists({TriangleFilter, 1.0}, ResampleScale(4, 2), 4, 2);
  std::vector<int> p0(l.Pixel.begin() + l.First[0], l.Pixel.begin() + l.First[1]);
  std::vector<int> w0(l.Weight.begin() + l.First[0], l.Weight.begin() + l.First[1]);
  EXPECT_EQ(p0, (std::vector<int>{2, 1, 0, 1, 2}));
  EXPECT_EQ(w0, (std::vector<int>{28, 57, 85, 57, 28}));
  std::vector<int> p1(l.Pixel.begin() + l.First[1], l.Pixel.begin() + l.First[2]);
  std::vector<int> w1(l.Weight.begin() + l.First[1], l.Weight.begin() + l.First[2]);
  EXPECT_EQ(p1, (std::vector<int>{1, 2, 3, 3, 2}));
  EXPECT_EQ(w1, (std::vector<int>{28, 57, 85, 57, 28}));
  EXPECT_EQ(l.WeightSum[0], 255);

  // (85*0 + 2*57*30 + 2*28*60) div 255 = 26; (28*30 + 57*60 + 85*90 + 57*90 + 28*60) div 255 = 73
  std::vector<uint8_t> src = {0, 30, 60, 90};
  EXPECT_EQ(Resample(src, 1, 4, 1, 2, 1, {TriangleFilter, 1.0}), (std::vector<uint8_t>{26, 73}));
}

TEST(ContributorLists, HundredToFiftyLanczosStaysInsideRoom) {
  const long double s = ResampleScale(100, 50);
  EXPECT_EQ(ContributorRoom(3.0, s), 13);
  TContributorLists l = BuildContributorLists({Lanczos3Filter, 3.0}, s, 100, 50);
  for (int i = 0; i < l.Count; ++i) {
    EXPECT_LE(l.ListSize(i), 13) << i;
    EXPECT_GE(l.ListSize(i), 1) << i;
    for (int k = l.First[i]; k < l.First[i + 1]; ++k) {
      EXPECT_NE(l.Weight[k], 0);
      EXPECT_GE(l.Pixel[k], 0);
      EXPECT_LT(l.Pixel[k], 100);
    }
    EXPECT_NEAR(l.WeightSum[i], 256, 4) << i;
  }
}

TEST(ContributorLists, KernelWiderThanImageClampsIndices) {
  // Two source pixels reduced to one with Lanczos3: the window reaches far
  // past both ends, every index is mirrored and clamped into 0..1.
  for (const KernelCase& k : kKernels) {
    TContributorLists l = BuildContributorLists(k.kernel, ResampleScale(2, 1), 2, 1);
    for (int p : l.Pixel) {
      EXPECT_GE(p, 0) << k.name;
      EXPECT_LE(p, 1) << k.name;
    }
  }
}

TEST(ResamplePasses, TwoByTwoToThreeByThreeTriangle) {
  // Pixels (blue, green, red): corners stay, edges are pairwise means, the
  // middle is the mean of the four (each pass truncating).
  const std::vector<uint8_t> src = {10, 20, 30, 51, 61, 71,  //
                                    100, 0, 255, 3, 5, 8};
  std::vector<uint8_t> out = Resample(src, 3, 2, 2, 3, 3, {TriangleFilter, 1.0});
  auto px = [&](int x, int y, int c) { return out[(y * 3 + x) * 3 + c]; };
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(px(0, 0, c), src[c]);
    EXPECT_EQ(px(2, 0, c), src[3 + c]);
    EXPECT_EQ(px(0, 2, c), src[6 + c]);
    EXPECT_EQ(px(2, 2, c), src[9 + c]);
    const int top = (128 * src[c] + 128 * src[3 + c]) / 256;
    const int bottom = (128 * src[6 + c] + 128 * src[9 + c]) / 256;
    EXPECT_EQ(px(1, 0, c), top);
    EXPECT_EQ(px(1, 1, c), (128 * top + 128 * bottom) / 256);
  }
}

TEST(ResamplePasses, UniformImageStaysUniformUnderEveryKernel) {
  const int sizes[][4] = {{7, 5, 13, 11}, {40, 30, 9, 7}, {100, 3, 50, 8}, {3, 100, 2, 33}, {1, 10, 5, 20},
                          {64, 64, 64, 64}, {600, 2, 7, 1}};
  for (const KernelCase& k : kKernels) {
    for (const auto& s : sizes) {
      for (uint8_t v : {0, 1, 37, 128, 254, 255}) {
        std::vector<uint8_t> src(static_cast<size_t>(s[0]) * s[1] * 3, v);
        std::vector<uint8_t> out = Resample(src, 3, s[0], s[1], s[2], s[3], k.kernel);
        for (size_t i = 0; i < out.size(); ++i) {
          ASSERT_EQ(out[i], v) << k.name << " " << s[0] << "x" << s[1] << "->" << s[2] << "x" << s[3] << " at " << i;
        }
      }
    }
  }
}

TEST(ResamplePasses, LanczosOvershootIsClamped) {
  // A hard 0/255 step enlarged: Lanczos rings below 0 and above 255 next to
  // the edge; those samples must clamp rather than wrap.
  std::vector<uint8_t> src = {0, 0, 0, 255, 255, 255};
  const TContributorLists l = BuildContributorLists({Lanczos3Filter, 3.0}, ResampleScale(6, 31), 6, 31);
  std::vector<uint8_t> out = Resample(src, 1, 6, 1, 31, 1, {Lanczos3Filter, 3.0});
  int below = 0, above = 0;
  for (int i = 0; i < l.Count; ++i) {
    int total = 0;
    for (int k = l.First[i]; k < l.First[i + 1]; ++k) total += l.Weight[k] * src[l.Pixel[k]];
    const int raw = total / l.WeightSum[i];
    if (raw < 0) {
      ++below;
      EXPECT_EQ(out[i], 0) << i;
    } else if (raw > 255) {
      ++above;
      EXPECT_EQ(out[i], 255) << i;
    } else {
      EXPECT_EQ(out[i], raw) << i;
    }
  }
  EXPECT_GT(below, 0);
  EXPECT_GT(above, 0);
}

TEST(ResamplePasses, ExtremeReductionSamplesInsteadOfGoingBlack) {
  // 4000 pixels to 3: scale 2/3999 < 1/512, every kernel weight rounds to 0.
  std::vector<uint8_t> src(4000);
  for (int i = 0; i < 4000; ++i) src[i] = static_cast<uint8_t>(100 + i / 1000);  // 100..103
  for (const KernelCase& k : kKernels) {
    TContributorLists l = BuildContributorLists(k.kernel, ResampleScale(4000, 3), 4000, 3);
    ASSERT_EQ(l.Pixel.size(), 3u) << k.name;
    EXPECT_EQ(l.Pixel, (std::vector<int>{0, 2000, 3999})) << k.name;
    EXPECT_EQ(l.Weight, (std::vector<int>{256, 256, 256}));
    EXPECT_EQ(Resample(src, 1, 4000, 1, 3, 1, k.kernel), (std::vector<uint8_t>{100, 102, 103})) << k.name;
  }
  // Exactly 1/512 still rounds every weight to 0 (0.5 goes to the even 0).
  TContributorLists edge = BuildContributorLists({BoxFilter, 1.0}, ResampleScale(513, 2), 513, 2);
  EXPECT_EQ(edge.Pixel, (std::vector<int>{0, 512}));
  // A reduction just inside the limit keeps real kernel weights of 1.
  TContributorLists near = BuildContributorLists({Lanczos3Filter, 3.0}, ResampleScale(301, 2), 301, 2);
  EXPECT_GT(near.ListSize(0), 1);
  for (int w : near.Weight) EXPECT_EQ(w, 1);
}

TEST(ResamplePasses, OutputRuleForZeroWeightSum) {
  EXPECT_EQ(ResampleOutputByte(1000, 10), 100);
  EXPECT_EQ(ResampleOutputByte(-7, 2), 0);      // -3 toward zero, clamped
  EXPECT_EQ(ResampleOutputByte(70000, 256), 255);
  EXPECT_EQ(ResampleOutputByte(512, 0), 2);     // 512 shr 8
  EXPECT_EQ(ResampleOutputByte(-256, 0), 255);  // unsigned shift of a negative total
}

TEST(ResamplePasses, ProgressFollowsRowsThenColumnsOnChange) {
  std::vector<uint8_t> src(10 * 7 * 3, 50);
  for (int strip : {1, 3, 256}) {
    std::vector<int> progress;
    Resample(src, 3, 10, 7, 4, 5, {BellFilter, 1.5}, &progress, strip);
    // f = 100 / (7 + 4 + 0.5); rows 1..7 then columns 8..11
    std::vector<int> expected;
    int last = -1;
    for (int k = 1; k <= 11; ++k) {
      int v = static_cast<int>(k * 100.0L / 11.5L);
      if (v != last) expected.push_back(v);
      last = v;
    }
    EXPECT_EQ(progress, expected) << strip;
    EXPECT_LT(progress.back(), 100);
  }
}

TEST(ResamplePasses, StripWidthDoesNotChangeBytes) {
  std::vector<uint8_t> src(37 * 23 * 3);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>((i * 7919) >> 3);
  std::vector<uint8_t> ref = Resample(src, 3, 37, 23, 29, 41, {MitchellFilter, 2.0}, nullptr, 1000);
  for (int strip : {1, 2, 5, 28, 29}) {
    EXPECT_EQ(Resample(src, 3, 37, 23, 29, 41, {MitchellFilter, 2.0}, nullptr, strip), ref) << strip;
  }
}

}  // namespace

}  // namespace resample_filters_test
