#include "imaging/model/transform/imresample_interp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sysutils.h"

namespace {

// One piece of an axis lying in one source pixel and one target pixel.
struct TSegment {
  int32_t Source = 0;
  int32_t Target = 0;
  long double Length = 0;
  long double EndFraction = 0;  // 1 at the source pixel's far border
  bool ClosesTarget = false;
};

// Cuts an axis of n source pixels into m target pixels of g = n / m source
// pixels each. Borders that lie within 1e-4 (at most a quarter of a target
// pixel) of each other are one cut, so
// rounding never leaves a sliver past the last source pixel.
std::vector<TSegment> Segments(int32_t n, int32_t m) {
  const long double g = static_cast<long double>(n) / m;
  // The tolerance never reaches a target pixel's own size (huge enlargements).
  const long double eps = std::min(1e-4L, g / 4);
  std::vector<TSegment> out;
  out.reserve(static_cast<size_t>(n) + static_cast<size_t>(m));
  int32_t s = 0, t = 0;
  long double pos = 0;
  while (t < m && s < n) {
    const long double sourceBorder = s + 1;
    const long double targetBorder = t == m - 1 ? static_cast<long double>(n) : (t + 1) * g;
    TSegment seg;
    seg.Source = s;
    seg.Target = t;
    // The last source pixel is never left before the last target closes.
    const bool lastSource = s == n - 1 && t < m - 1;
    if (lastSource || targetBorder < sourceBorder - eps) {
      seg.Length = std::max<long double>(targetBorder - pos, 0);
      seg.EndFraction = std::min<long double>(targetBorder - s, 1);
      seg.ClosesTarget = true;
      pos = targetBorder;
      ++t;
    } else {
      const bool both = targetBorder <= sourceBorder + eps;
      seg.Length = std::max<long double>(sourceBorder - pos, 0);
      seg.EndFraction = 1;
      seg.ClosesTarget = both;
      pos = sourceBorder;
      ++s;
      if (both) ++t;
    }
    out.push_back(seg);
  }
  return out;
}

// Truncation of a value that is a whole number only up to rounding: the
// cubic weights and the segment areas add up to 1 and gx * gy only within a
// few units of the last place, and a value a hair short of a whole number is
// that number (so a uniform source stays uniform). Values are in 0..65535.
long double TruncNear(long double v) { return std::trunc(v + 1e-7L); }

template <class Sample, int C>
TPlainImage InterpolateT(const TPlainImage& src, int32_t tw, int32_t th, bool bicubic, const TPlainPercent& percent) {
  const int32_t sw = src.Width, sh = src.Height;
  const long double maximum = sizeof(Sample) == 1 ? 255 : 65535;
  const long double gx = static_cast<long double>(sw) / tw;
  const long double gy = static_cast<long double>(sh) / th;
  const bool alongX = gx < 1;  // interpolate across a row
  const bool alongY = gy < 1;  // interpolate down a column
  const std::vector<TSegment> cols = Segments(sw, tw);
  const std::vector<TSegment> rows = Segments(sh, th);

  auto at = [&](int32_t x, int32_t y, int c) -> long double {
    x = std::clamp(x, 0, sw - 1);
    y = std::clamp(y, 0, sh - 1);
    Sample v;
    std::memcpy(&v, src.Row(y) + (static_cast<size_t>(x) * C + c) * sizeof(Sample), sizeof(Sample));
    return v;
  };
  // The sample of source pixel (x, y) at the fractions fx, fy.
  auto sample = [&](int32_t x, int32_t y, long double fx, long double fy, int c) -> long double {
    if (!alongX && !alongY) return at(x, y, c);
    if (!bicubic) {
      if (alongX && alongY) {
        return (1 - fy) * ((1 - fx) * at(x, y, c) + fx * at(x + 1, y, c)) +
               fy * ((1 - fx) * at(x, y + 1, c) + fx * at(x + 1, y + 1, c));
      }
      if (alongX) return (1 - fx) * at(x, y, c) + fx * at(x + 1, y, c);
      return (1 - fy) * at(x, y, c) + fy * at(x, y + 1, c);
    }
    if (alongX && alongY) {
      long double across[4];
      for (int k = 0; k < 4; ++k) {
        const int32_t yy = y + k - 1;
        across[k] = TruncNear(CubicClamp(at(x - 1, yy, c), at(x, yy, c), at(x + 1, yy, c), at(x + 2, yy, c), maximum,
                                         0, fx));
      }
      return CubicClamp(across[0], across[1], across[2], across[3], maximum, 0, fy);
    }
    if (alongX) return CubicClamp(at(x - 1, y, c), at(x, y, c), at(x + 1, y, c), at(x + 2, y, c), maximum, 0, fx);
    return CubicClamp(at(x, y - 1, c), at(x, y, c), at(x, y + 1, c), at(x, y + 2, c), maximum, 0, fy);
  };

  TPlainImage dst(tw, th, src.BitsPerPixel);
  std::vector<long double> acc(static_cast<size_t>(tw) * C, 0);
  const long double area = gx * gy;
  for (const TSegment& r : rows) {
    for (const TSegment& q : cols) {
      const long double weight = q.Length * r.Length;
      long double* a = acc.data() + static_cast<size_t>(q.Target) * C;
      for (int c = 0; c < C; ++c) a[c] += weight * sample(q.Source, r.Source, q.EndFraction, r.EndFraction, c);
    }
    if (!r.ClosesTarget) continue;
    uint8_t* out = dst.Row(r.Target);
    for (size_t k = 0; k < acc.size(); ++k) {
      const int64_t v = std::clamp<int64_t>(static_cast<int64_t>(TruncNear(acc[k] / area)), 0,
                                            static_cast<int64_t>(maximum));
      const Sample s = static_cast<Sample>(v);
      std::memcpy(out + k * sizeof(Sample), &s, sizeof(Sample));
    }
    std::fill(acc.begin(), acc.end(), 0);
    if (percent) percent(static_cast<int32_t>(Trunc((r.Target + 1) / static_cast<long double>(th) * 100)));
  }
  return dst;
}

}  // namespace

long double CubicClamp(long double pm1, long double p0, long double p1, long double p2, long double maximum,
                       long double minimum, long double t) {
  auto weight = [](long double d) {
    if (d >= 1) return 4 - 8 * d + 5 * d * d - d * d * d;
    return 1 - 2 * d * d + d * d * d;
  };
  long double v = weight(std::fabs(t + 1)) * pm1 + weight(std::fabs(t)) * p0 + weight(std::fabs(t - 1)) * p1 +
                  weight(std::fabs(t - 2)) * p2;
  if (v < minimum) v = minimum;
  if (v > maximum) v = maximum;
  return v;
}

TPlainImage InterpolateResamplePlain(const TPlainImage& source, int32_t tw, int32_t th, bool bicubic,
                                     const TPlainPercent& percent) {
  switch (source.BitsPerPixel) {
    case 8: return InterpolateT<uint8_t, 1>(source, tw, th, bicubic, percent);
    case 24: return InterpolateT<uint8_t, 3>(source, tw, th, bicubic, percent);
    case 16: return InterpolateT<uint16_t, 1>(source, tw, th, bicubic, percent);
    case 48: return InterpolateT<uint16_t, 3>(source, tw, th, bicubic, percent);
    default: return TPlainImage(tw, th, source.BitsPerPixel);
  }
}
