#include "imaging/model/transform/imresample_filters.h"

#include <cmath>

#include "platform/mathconst.h"
#include "platform/sysutils.h"

namespace {

// Floor and ceiling of a value known to lie well inside the 32-bit range.
int64_t FloorL(long double v) { return static_cast<int64_t>(std::floor(v)); }
int64_t CeilL(long double v) { return static_cast<int64_t>(std::ceil(v)); }

}  // namespace

double Sinc(double x) {
  if (x == 0) return 1.0;
  long double px = kPi * static_cast<long double>(x);
  return static_cast<double>(std::sin(px) / px);
}

double TriangleFilter(double x) {
  long double a = std::fabs(static_cast<long double>(x));
  if (a < 1) return static_cast<double>(1 - a);
  return 0.0;
}

double HermiteFilter(double x) {
  long double a = std::fabs(static_cast<long double>(x));
  if (a < 1) return static_cast<double>((2 * a - 3) * a * a + 1);
  return 0.0;
}

double BellFilter(double x) {
  long double a = std::fabs(static_cast<long double>(x));
  if (a < 0.5L) return static_cast<double>(0.75L - a * a);
  if (a < 1.5L) {
    long double d = a - 1.5L;
    return static_cast<double>(0.5L * d * d);
  }
  return 0.0;
}

double BSplineFilter(double x) {
  long double a = std::fabs(static_cast<long double>(x));
  if (a < 1) return static_cast<double>(0.5L * a * a * a - a * a + 2.0L / 3.0L);
  if (a < 2) {
    long double d = 2 - a;
    return static_cast<double>(d * d * d / 6);
  }
  return 0.0;
}

double Lanczos3Filter(double x) {
  long double a = std::fabs(static_cast<long double>(x));
  if (a < 3) {
    // Both factors pass through Sinc's double argument and result.
    long double v = static_cast<long double>(Sinc(static_cast<double>(a))) *
                    static_cast<long double>(Sinc(static_cast<double>(a / 3)));
    return static_cast<double>(v);
  }
  return 0.0;
}

double MitchellFilter(double x) {
  long double a = std::fabs(static_cast<long double>(x));
  long double a2 = a * a;
  long double a3 = a2 * a;
  if (a < 1) return static_cast<double>((7 * a3 - 12 * a2 + 16.0L / 3.0L) / 6);
  if (a < 2) return static_cast<double>((-7.0L / 3.0L * a3 + 12 * a2 - 20 * a + 32.0L / 3.0L) / 6);
  return 0.0;
}

double BoxFilter(double x) {
  if (x > -0.5 && x <= 0.5) return 1.0;
  return 0.0;
}

double LinearFilter(double x) {
  long double v = x;
  if (v >= -1 && v < 0) return static_cast<double>(1 + v);
  if (v >= 0 && v < 1) return static_cast<double>(1 - v);
  return 0.0;
}

long double ResampleScale(int32_t srcLen, int32_t dstLen) {
  if (srcLen == 1 || dstLen == 1) return static_cast<long double>(dstLen) / srcLen;
  return static_cast<long double>(dstLen - 1) / (srcLen - 1);
}

long double KernelPassScale(const TResampleKernel& kernel, int32_t srcLen, int32_t dstLen) {
  if (kernel.Geometry == TResampleGeometry::Areas) return static_cast<long double>(dstLen) / srcLen;
  return ResampleScale(srcLen, dstLen);
}

int64_t ContributorRoom(double support, long double scale) {
  long double width = scale >= 1 ? static_cast<long double>(support) : support / scale;
  return Trunc(2 * width + 1);
}

namespace {

// Appends list i of a pass to `lists` (Pixel, Weight, WeightSum[i - base],
// First[i - base + 1]); the rules are those of BuildContributorLists.
void AppendContributorList(const TResampleKernel& kernel, long double scale, int64_t n, int32_t i, int32_t base,
                           TContributorLists& lists) {
  const long double support = kernel.Support;
  const bool enlarging = scale >= 1;
  // Every kernel's magnitude is at most 1, so with 256 * scale <= 1/2 each
  // weight rounds to 0 (ties go to the even 0): skip the kernel entirely.
  // This also keeps the source range finite for absurd reductions.
  const bool allZero = !enlarging && 256 * scale <= 0.5L;
  const long double width = enlarging ? support : support / scale;
  const bool areas = kernel.Geometry == TResampleGeometry::Areas;
  const long double centre = areas ? (i + 0.5L) / scale - 0.5L : i / scale;
  const size_t begin = lists.Pixel.size();
  int32_t sum = 0;
  if (!allZero) {
    const int64_t left = FloorL(centre - width);
    const int64_t right = CeilL(centre + width);
    for (int64_t j = left; j <= right; ++j) {
      long double value;
      if (enlarging) {
        value = static_cast<long double>(kernel.Kernel(static_cast<double>(centre - j))) * 256;
      } else {
        value = static_cast<long double>(kernel.Kernel(static_cast<double>((centre - j) * scale))) * 256 * scale;
      }
      const int32_t weight = static_cast<int32_t>(Round(value));
      if (weight == 0) continue;
      if (areas && (j < 0 || j >= n)) continue;
      lists.Pixel.push_back(MirroredSourcePixel(j, n));
      lists.Weight.push_back(weight);
      sum += weight;
    }
  }
  if (lists.Pixel.size() == begin) {
    // Nothing survived the rounding: take the nearest source pixel whole.
    int64_t pixel = Round(centre);
    if (pixel < 0) pixel = 0;
    if (pixel > n - 1) pixel = n - 1;
    lists.Pixel.push_back(static_cast<int32_t>(pixel));
    lists.Weight.push_back(256);
    sum = 256;
  }
  lists.WeightSum[static_cast<size_t>(i - base)] = sum;
  lists.First[static_cast<size_t>(i - base) + 1] = static_cast<int32_t>(lists.Pixel.size());
}

}  // namespace

TContributorLists BuildContributorListRange(const TResampleKernel& kernel, long double scale, int32_t srcLen,
                                            int32_t first, int32_t last) {
  TContributorLists lists;
  lists.Count = last - first;
  lists.First.assign(static_cast<size_t>(lists.Count) + 1, 0);
  lists.WeightSum.assign(static_cast<size_t>(lists.Count), 0);
  const bool enlarging = scale >= 1;
  if (enlarging || 256 * scale > 0.5L) {
    const long double width = enlarging ? static_cast<long double>(kernel.Support) : kernel.Support / scale;
    lists.Pixel.reserve(static_cast<size_t>(lists.Count) * static_cast<size_t>(Trunc(2 * width + 1)));
    lists.Weight.reserve(lists.Pixel.capacity());
  }
  for (int32_t i = first; i < last; ++i) AppendContributorList(kernel, scale, srcLen, i, first, lists);
  return lists;
}

TContributorLists BuildContributorLists(const TResampleKernel& kernel, long double scale, int32_t srcLen,
                                        int32_t dstLen) {
  return BuildContributorListRange(kernel, scale, srcLen, 0, dstLen);
}
