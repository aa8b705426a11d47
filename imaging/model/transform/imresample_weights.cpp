#include "imaging/model/transform/imresample_weights.h"

#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

// A weight whose unrounded value lies closer than this to a half-integer is
// left to the reference builder. Here the kernel's argument is the quotient
// of two exact integers rounded once, and the kernels change by less than 2
// per unit of argument; the reference's argument carries the rounding of
// its long double centre. Both values of a weight, at most 256 times the
// kernel, therefore differ by far less than 1e-9, and a value farther than
// this from a tie rounds to the same integer in both.
constexpr double kTieGuard = 1e-6;

using TKernelValue = double (*)(double);

// The kernel evaluated by phase, or nullptr for the reference builder.
// Only the table's kernels that are continuous and vanish from their support
// outward qualify: for them an argument off by a rounding error moves the
// value by as little, and a pixel at the very edge of the window weighs 0
// however its distance rounds.
TKernelValue PhaseKernelOf(const TResampleKernel& k) {
  if (k.Kernel == Lanczos3Filter && k.Support == 3.0) return Lanczos3FilterFast;
  if (k.Kernel == TriangleFilter && k.Support == 1.0) return TriangleFilter;
  if (k.Kernel == HermiteFilter && k.Support == 1.0) return HermiteFilter;
  if (k.Kernel == BellFilter && k.Support == 1.5) return BellFilter;
  if (k.Kernel == BSplineFilter && k.Support == 2.0) return BSplineFilter;
  if (k.Kernel == MitchellFilter && k.Support == 2.0) return MitchellFilter;
  if (k.Kernel == LinearFilter && k.Support == 1.0) return LinearFilter;
  return nullptr;
}

// The weights of one phase: source pixel base + Offset[k] weighs Weight[k].
struct TPhase {
  bool Weighed = false;
  bool Reference = false;  // a weight near a tie, or none at all
  std::vector<int32_t> Offset;
  std::vector<int32_t> Weight;
};

// The pass as exact integers: target pixel i has its centre at (i Q + C) / P
// in source pixels (C = 0 for the corners geometry; for pixel areas the
// centre (i + 1/2) q / p - 1/2 is (2 i q + q - p) / 2p). Writing i Q + C =
// base P + r (0 <= r < P), source pixel base + d lies at the distance
// (r - d P) / P from the centre, and the kernel's argument is (r - d P) / D:
// D = P when enlarging, D = Q when reducing (the distance times the scale).
struct TPassFraction {
  int64_t P = 1, Q = 1, C = 0, D = 1;
  double Support = 0;
  double WeightScale = 256;  // 256, times the scale when reducing
  TKernelValue Kernel = nullptr;
};

void WeighPhase(const TPassFraction& f, int64_t r, TPhase& phase) {
  phase.Weighed = true;
  phase.Reference = false;
  phase.Offset.clear();
  phase.Weight.clear();
  // |r - d P| < Support D, with a pixel to spare at both ends: the exact
  // test below decides.
  const double reach = f.Support * static_cast<double>(f.D);
  const auto dFirst = static_cast<int64_t>(std::floor((static_cast<double>(r) - reach) / static_cast<double>(f.P))) - 1;
  const auto dLast = static_cast<int64_t>(std::ceil((static_cast<double>(r) + reach) / static_cast<double>(f.P))) + 1;
  for (int64_t d = dFirst; d <= dLast; ++d) {
    const double x = static_cast<double>(r - d * f.P) / static_cast<double>(f.D);
    if (!(std::fabs(x) < f.Support)) continue;
    const double v = f.Kernel(x) * f.WeightScale;
    const double whole = std::floor(v);
    const double frac = v - whole;
    if (std::fabs(frac - 0.5) < kTieGuard) {
      phase.Reference = true;
      return;
    }
    const auto weight = static_cast<int32_t>(frac < 0.5 ? whole : whole + 1);
    if (weight == 0) continue;
    phase.Offset.push_back(static_cast<int32_t>(d));
    phase.Weight.push_back(weight);
  }
  // A list that rounds away entirely takes the pixel nearest its centre,
  // which is for the reference to find.
  if (phase.Offset.empty()) phase.Reference = true;
}

void AppendReferenceList(const TResampleKernel& kernel, long double scale, int32_t srcLen, int32_t i,
                         TContributorLists& lists) {
  const TContributorLists one = BuildContributorListRange(kernel, scale, srcLen, i, i + 1);
  lists.Pixel.insert(lists.Pixel.end(), one.Pixel.begin(), one.Pixel.end());
  lists.Weight.insert(lists.Weight.end(), one.Weight.begin(), one.Weight.end());
  lists.WeightSum[static_cast<size_t>(i)] = one.WeightSum[0];
}

}  // namespace

double Lanczos3FilterFast(double x) {
  const double a = std::fabs(x);
  if (a >= 3) return 0.0;
  if (a == 0) return 1.0;
  const double t = a * (std::numbers::pi / 3);
  const double s = std::sin(t);
  const double s2 = s * s;
  return s2 * (3 - 4 * s2) / (3 * t * t);
}

TContributorLists BuildContributorListsByPhase(const TResampleKernel& kernel, int32_t srcLen, int32_t dstLen,
                                               TPhaseBuildStats* stats) {
  const long double scale = KernelPassScale(kernel, srcLen, dstLen);
  const bool areas = kernel.Geometry == TResampleGeometry::Areas;
  const TKernelValue value = PhaseKernelOf(kernel);
  const bool enlarging = scale >= 1;
  // Beyond a reduction of 1/512 every weight rounds to 0 and the reference
  // takes single pixels without weighing anything.
  if (!value || (!enlarging && 256 * scale <= 0.5L) || srcLen < 1 || dstLen < 1) {
    if (stats) *stats = TPhaseBuildStats{0, dstLen};
    return BuildContributorLists(kernel, scale, srcLen, dstLen);
  }
  TPassFraction f;
  // The scale as KernelPassScale takes it, in lowest terms.
  f.P = areas ? dstLen : (srcLen == 1 || dstLen == 1) ? dstLen : dstLen - 1;
  f.Q = areas ? srcLen : (srcLen == 1 || dstLen == 1) ? srcLen : srcLen - 1;
  const int64_t g = std::gcd(f.P, f.Q);
  f.P /= g;
  f.Q /= g;
  f.WeightScale = enlarging ? 256.0 : 256.0 * static_cast<double>(f.P) / static_cast<double>(f.Q);
  if (areas) {
    f.C = f.Q - f.P;
    f.P *= 2;
    f.Q *= 2;
  }
  f.D = enlarging ? f.P : f.Q;
  f.Support = kernel.Support;
  f.Kernel = value;

  TContributorLists lists;
  lists.Count = dstLen;
  lists.First.assign(static_cast<size_t>(dstLen) + 1, 0);
  lists.WeightSum.assign(static_cast<size_t>(dstLen), 0);
  const long double width = enlarging ? static_cast<long double>(kernel.Support) : kernel.Support / scale;
  lists.Pixel.reserve(static_cast<size_t>(dstLen) * static_cast<size_t>(Trunc(2 * width + 1)));
  lists.Weight.reserve(lists.Pixel.capacity());

  // Phases repeat every P target pixels; they are kept when they repeat
  // often enough to pay for keeping them.
  const bool keep = 2 * f.P <= dstLen;
  std::vector<TPhase> kept(keep ? static_cast<size_t>(f.P) : 0);
  TPhase fresh;
  TPhaseBuildStats counted;
  const int64_t n = srcLen;
  for (int32_t i = 0; i < dstLen; ++i) {
    const int64_t iq = static_cast<int64_t>(i) * f.Q + f.C;
    // Rounded down, also for the centres before the first pixel that an
    // enlargement's first pixels have.
    const int64_t base = iq >= 0 ? iq / f.P : -((-iq + f.P - 1) / f.P);
    const int64_t r = iq - base * f.P;
    TPhase& phase = keep ? kept[static_cast<size_t>(r)] : fresh;
    if (!keep || !phase.Weighed) {
      WeighPhase(f, r, phase);
      ++counted.Phases;
    }
    if (phase.Reference) {
      AppendReferenceList(kernel, scale, srcLen, i, lists);
      ++counted.ReferenceLists;
    } else {
      int32_t sum = 0;
      const size_t begin = lists.Pixel.size();
      for (size_t k = 0; k < phase.Offset.size(); ++k) {
        const int64_t j = base + phase.Offset[k];
        if (areas && (j < 0 || j >= n)) continue;
        lists.Pixel.push_back(MirroredSourcePixel(j, n));
        lists.Weight.push_back(phase.Weight[k]);
        sum += phase.Weight[k];
      }
      if (lists.Pixel.size() == begin) {
        // Every pixel of the window lies past a border: the reference
        // takes the nearest one.
        AppendReferenceList(kernel, scale, srcLen, i, lists);
        ++counted.ReferenceLists;
      } else {
        lists.WeightSum[static_cast<size_t>(i)] = sum;
      }
    }
    lists.First[static_cast<size_t>(i) + 1] = static_cast<int32_t>(lists.Pixel.size());
  }
  if (stats) *stats = counted;
  return lists;
}
