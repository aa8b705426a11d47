// The phase builder against the extended-precision list builder: the same
// lists, entry for entry, for every kernel on a table of passes (odd sizes,
// sides of one pixel, the gallery's reductions, reductions far past 1/512,
// enlargements) and on every pair of short lengths.
#include "imaging/model/transform/imresample_weights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace resample_weights_test {

namespace {

struct TKernelCase {
  const char* Name;
  TResampleKernel Kernel;
};

const TKernelCase kKernels[] = {
    {"Triangle", {TriangleFilter, 1.0}}, {"Hermite", {HermiteFilter, 1.0}}, {"Bell", {BellFilter, 1.5}},
    {"BSpline", {BSplineFilter, 2.0}},   {"Lanczos3", {Lanczos3Filter, 3.0}}, {"Mitchell", {MitchellFilter, 2.0}},
    {"Box", {BoxFilter, 1.0}},           {"Linear", {LinearFilter, 1.0}},
};

// Empty when both are the same lists, else where they first part.
std::string FirstDifference(const TContributorLists& want, const TContributorLists& got) {
  if (want.Count != got.Count) return "count " + std::to_string(got.Count) + " for " + std::to_string(want.Count);
  for (int32_t i = 0; i < want.Count; ++i) {
    const std::string at = "list " + std::to_string(i) + ": ";
    if (want.ListSize(i) != got.ListSize(i))
      return at + std::to_string(got.ListSize(i)) + " entries for " + std::to_string(want.ListSize(i));
    if (want.WeightSum[i] != got.WeightSum[i]) return at + "weight sum " + std::to_string(got.WeightSum[i]);
    for (int32_t k = 0; k < want.ListSize(i); ++k) {
      const size_t a = static_cast<size_t>(want.First[i] + k), b = static_cast<size_t>(got.First[i] + k);
      if (want.Pixel[a] != got.Pixel[b] || want.Weight[a] != got.Weight[b]) {
        return at + "entry " + std::to_string(k) + " (" + std::to_string(got.Pixel[b]) + ", " +
               std::to_string(got.Weight[b]) + ") for (" + std::to_string(want.Pixel[a]) + ", " +
               std::to_string(want.Weight[a]) + ")";
      }
    }
  }
  return "";
}

std::string Compare(const TResampleKernel& kernel, int32_t src, int32_t dst, TPhaseBuildStats* stats = nullptr) {
  const TContributorLists want = BuildContributorLists(kernel, ResampleScale(src, dst), src, dst);
  const TContributorLists got = BuildContributorListsByPhase(kernel, src, dst, stats);
  return FirstDifference(want, got);
}

TEST(PhaseLists, SameListsOnTableOfPasses) {
  const struct {
    int32_t Src, Dst;
  } passes[] = {
      {1, 1},      {1, 2},     {1, 7},      {2, 1},      {2, 2},      {2, 3},      {3, 2},       {7, 1},
      {100, 50},   {99, 33},   {33, 99},    {37, 23},    {101, 67},   {4000, 700}, {4000, 150},  {3000, 525},
      {3000, 112}, {6000, 700}, {4000, 467}, {6000, 100}, {4032, 700}, {3024, 525}, {2448, 412},  {3264, 550},
      {5472, 700}, {3648, 467}, {400, 2},    {511, 1},    {512, 1},    {513, 2},    {1500, 2},    {1024, 3},
      {10, 1000},  {3, 4001},  {640, 1920}, {1919, 1080}, {1080, 1919}, {12000, 27}, {65535, 150}, {150, 65535},
  };
  for (const TKernelCase& k : kKernels) {
    for (const auto& p : passes) {
      EXPECT_EQ(Compare(k.Kernel, p.Src, p.Dst), "")
          << k.Name << " " << p.Src << " -> " << p.Dst;
    }
  }
}

TEST(PhaseLists, SameListsOnEveryShortPass) {
  for (const TKernelCase& k : kKernels) {
    for (int32_t src = 1; src <= 48; ++src) {
      for (int32_t dst = 1; dst <= 48; ++dst) {
        const std::string diff = Compare(k.Kernel, src, dst);
        ASSERT_EQ(diff, "") << k.Name << " " << src << " -> " << dst;
      }
    }
  }
}

// 2 -> 513 pixels with the triangle puts every other centre on an odd
// multiple of 1/512: weights of exactly n + 1/2, which only the reference's
// ties-to-even rounding may decide.
TEST(PhaseLists, ExactTiesGoToTheReference) {
  TPhaseBuildStats stats;
  EXPECT_EQ(Compare({TriangleFilter, 1.0}, 2, 513, &stats), "");
  EXPECT_GT(stats.ReferenceLists, 0);
  EXPECT_LT(stats.ReferenceLists, 513);
}

// The gallery's reductions repeat their phases when the sizes share a
// factor, and never need the reference.
TEST(PhaseLists, GalleryReductionsWeighEachPhaseOnce) {
  TPhaseBuildStats stats;
  EXPECT_EQ(Compare({Lanczos3Filter, 3.0}, 4000, 700, &stats), "");
  EXPECT_EQ(stats.ReferenceLists, 0);
  EXPECT_EQ(stats.Phases, 699 / 3);  // 699 / 3999 = 233 / 1333
  EXPECT_EQ(Compare({Lanczos3Filter, 3.0}, 1001, 501, &stats), "");
  EXPECT_EQ(stats.Phases, 1);  // 500 / 1000: every centre on a source pixel
  EXPECT_EQ(stats.ReferenceLists, 0);
}

// Kernels the phase builder does not know, and the box with its step, get
// the reference's lists.
TEST(PhaseLists, OtherKernelsAreBuiltByTheReference) {
  TPhaseBuildStats stats;
  EXPECT_EQ(Compare({Lanczos3Filter, 2.0}, 300, 70, &stats), "");
  EXPECT_EQ(stats.ReferenceLists, 70);
  EXPECT_EQ(Compare({BoxFilter, 1.0}, 300, 70, &stats), "");
  EXPECT_EQ(stats.ReferenceLists, 70);
}

TEST(PhaseLists, FastLanczos3FollowsTheKernel) {
  double worst = 0;
  for (int k = -3100; k <= 3100; ++k) {
    const double x = k / 1000.0 + 1.0 / 4096;
    worst = std::max(worst, std::fabs(Lanczos3FilterFast(x) - Lanczos3Filter(x)));
  }
  EXPECT_LT(worst, 1e-14);
  EXPECT_EQ(Lanczos3FilterFast(0), 1.0);
  EXPECT_EQ(Lanczos3FilterFast(3), 0.0);
  EXPECT_EQ(Lanczos3FilterFast(-7.5), 0.0);
}

}  // namespace

}  // namespace resample_weights_test
