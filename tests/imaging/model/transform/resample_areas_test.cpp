// The pixel-areas geometry of the kernel passes (what the display draws a
// shrunk picture with): the phase builder gives the reference builder's
// lists; no list reads past a border; the two ends of a pass are mirror
// images of each other (the last row and column are made as the first
// ones); the centres lie where a decoder's reductions put theirs, so a
// ramp comes out as the ramp's values there.
#include "imaging/model/transform/imresample_filters.h"
#include "imaging/model/transform/imresample_passes.h"
#include "imaging/model/transform/imresample_weights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace resample_areas_test {

namespace {

struct TKernelCase {
  const char* Name;
  TResampleKernel Kernel;
};

const TKernelCase kKernels[] = {
    {"Triangle", {TriangleFilter, 1.0, TResampleGeometry::Areas}},
    {"Hermite", {HermiteFilter, 1.0, TResampleGeometry::Areas}},
    {"Bell", {BellFilter, 1.5, TResampleGeometry::Areas}},
    {"BSpline", {BSplineFilter, 2.0, TResampleGeometry::Areas}},
    {"Lanczos3", {Lanczos3Filter, 3.0, TResampleGeometry::Areas}},
    {"Mitchell", {MitchellFilter, 2.0, TResampleGeometry::Areas}},
    {"Box", {BoxFilter, 1.0, TResampleGeometry::Areas}},
    {"Linear", {LinearFilter, 1.0, TResampleGeometry::Areas}},
};

const struct {
  int32_t Src, Dst;
} kPasses[] = {
    {1, 1},    {1, 5},     {5, 1},     {2, 3},     {3, 2},     {7, 3},      {100, 50},  {99, 33},  {33, 99},
    {37, 23},  {101, 67},  {6000, 800}, {1500, 800}, {4000, 533}, {1000, 533}, {3200, 800}, {2400, 600},
    {640, 1920}, {12000, 27}, {400, 2},  {511, 1},  {1500, 2},
};

TContributorLists Reference(const TResampleKernel& kernel, int32_t src, int32_t dst) {
  return BuildContributorLists(kernel, KernelPassScale(kernel, src, dst), src, dst);
}

// Empty when both are the same lists, else where they first part.
std::string FirstDifference(const TContributorLists& want, const TContributorLists& got) {
  if (want.Count != got.Count) return "count";
  for (int32_t i = 0; i < want.Count; ++i) {
    if (want.ListSize(i) != got.ListSize(i) || want.WeightSum[i] != got.WeightSum[i])
      return "list " + std::to_string(i);
    for (int32_t k = 0; k < want.ListSize(i); ++k) {
      const size_t a = static_cast<size_t>(want.First[i] + k), b = static_cast<size_t>(got.First[i] + k);
      if (want.Pixel[a] != got.Pixel[b] || want.Weight[a] != got.Weight[b])
        return "list " + std::to_string(i) + " entry " + std::to_string(k);
    }
  }
  return "";
}

}  // namespace

TEST(ResampleAreas, PhaseBuilderGivesTheReferenceLists) {
  for (const TKernelCase& k : kKernels)
    for (const auto& p : kPasses)
      EXPECT_EQ(FirstDifference(Reference(k.Kernel, p.Src, p.Dst), BuildContributorListsByPhase(k.Kernel, p.Src, p.Dst)),
                "")
          << k.Name << " " << p.Src << " -> " << p.Dst;
  for (int32_t src = 1; src <= 40; ++src)
    for (int32_t dst = 1; dst <= 40; ++dst)
      ASSERT_EQ(FirstDifference(Reference(kKernels[4].Kernel, src, dst),
                                BuildContributorListsByPhase(kKernels[4].Kernel, src, dst)),
                "")
          << src << " -> " << dst;
}

// List i and list dst - 1 - i read mirrored pixels (j and src - 1 - j) with
// the same weights, and every pixel read lies inside the source. (The
// corners geometry mirrors the start about its first pixel but repeats the
// last one at the end: its last row and column came out striped.) Not for
// reductions so strong that every weight of a list rounds to 0 and the list
// takes the pixel nearest its centre instead (from about 1/340 on), and not
// for the box, whose value at half a pixel is 1 on one side and 0 on the
// other.
TEST(ResampleAreas, BothEndsAreMadeAlikeAndNothingIsReadPastABorder) {
  for (const TKernelCase& k : kKernels) {
    if (k.Kernel.Kernel == BoxFilter) continue;
    for (const auto& p : kPasses) {
      if (int64_t{p.Dst} * 200 < int64_t{p.Src}) continue;
      SCOPED_TRACE(std::string(k.Name) + " " + std::to_string(p.Src) + " -> " + std::to_string(p.Dst));
      const TContributorLists l = BuildContributorListsByPhase(k.Kernel, p.Src, p.Dst);
      for (int32_t i = 0; i < l.Count; ++i) {
        const int32_t m = l.Count - 1 - i;
        ASSERT_EQ(l.ListSize(i), l.ListSize(m)) << "list " << i;
        ASSERT_EQ(l.WeightSum[i], l.WeightSum[m]) << "list " << i;
        for (int32_t e = 0; e < l.ListSize(i); ++e) {
          const size_t a = static_cast<size_t>(l.First[i] + e);
          const size_t b = static_cast<size_t>(l.First[m] + l.ListSize(m) - 1 - e);
          ASSERT_GE(l.Pixel[a], 0);
          ASSERT_LT(l.Pixel[a], p.Src);
          ASSERT_EQ(l.Pixel[a], p.Src - 1 - l.Pixel[b]) << "list " << i << " entry " << e;
          ASSERT_EQ(l.Weight[a], l.Weight[b]) << "list " << i << " entry " << e;
        }
      }
    }
  }
}

// A ramp of 2 levels a pixel reduced by four: target pixel i has its centre
// where the source's pixels 4i .. 4i + 3 have theirs (4i + 1.5), so it
// shows 8i + 3 (Lanczos3 keeps a straight line away from the ends).
TEST(ResampleAreas, ReducedCentresLieWhereTheReducedAreasHaveTheirs) {
  std::vector<uint8_t> ramp(128);
  for (int j = 0; j < 128; ++j) ramp[static_cast<size_t>(j)] = static_cast<uint8_t>(2 * j);
  std::vector<uint8_t> out(32, 0xEE);
  ResampleKernelRows(
      1, 128, 1, 32, 1, kKernels[4].Kernel, [&](int32_t) { return ramp.data(); },
      [&](int32_t, int32_t x0, int32_t x1, const uint8_t* px) { std::copy(px, px + (x1 - x0), out.data() + x0); },
      TResamplePercent(), 256);
  for (int i = 3; i < 29; ++i) EXPECT_NEAR(out[static_cast<size_t>(i)], 8 * i + 3, 1) << i;
}

}  // namespace resample_areas_test
