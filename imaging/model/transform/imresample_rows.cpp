#include "imaging/model/transform/imresample_rows.h"

#include <algorithm>
#include <cstdlib>

#include "imaging/model/core/imparallel.h"

namespace {

// The kernels divide exactly through doubles: with |S| < 2^23 and |T| < 2^30
// the rounded quotient T / S never crosses an integer, so truncating it gives
// T div S. Weights up to 2^22 in magnitude per list keep both bounds.
constexpr int64_t kMaxAbsWeightSum = int64_t{1} << 22;

bool FitsInt16(int64_t v) { return v >= -32768 && v <= 32767; }

}  // namespace

bool BuildWindowLists(const TContributorLists& lists, TWindowLists& windows) {
  windows = TWindowLists{};
  windows.Count = lists.Count;
  if (lists.Count <= 0) return true;
  int32_t maxSpan = 1;
  for (int32_t i = 0; i < lists.Count; ++i) {
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (int32_t k = lists.First[static_cast<size_t>(i)]; k < lists.First[static_cast<size_t>(i) + 1]; ++k) {
      lo = std::min(lo, lists.Pixel[static_cast<size_t>(k)]);
      hi = std::max(hi, lists.Pixel[static_cast<size_t>(k)]);
    }
    if (lo > hi) return false;  // every list has an entry; refuse anything else
    maxSpan = std::max(maxSpan, hi - lo + 1);
  }
  const int32_t taps = (maxSpan + 7) / 8 * 8;
  windows.Taps = taps;
  windows.Start.assign(static_cast<size_t>(lists.Count), 0);
  windows.Sum.assign(static_cast<size_t>(lists.Count), 0);
  windows.Weights.assign(static_cast<size_t>(lists.Count) * static_cast<size_t>(taps), 0);
  std::vector<int64_t> merged(static_cast<size_t>(taps));
  for (int32_t i = 0; i < lists.Count; ++i) {
    const int32_t first = lists.First[static_cast<size_t>(i)], last = lists.First[static_cast<size_t>(i) + 1];
    int32_t lo = INT32_MAX;
    for (int32_t k = first; k < last; ++k) lo = std::min(lo, lists.Pixel[static_cast<size_t>(k)]);
    std::fill(merged.begin(), merged.end(), 0);
    for (int32_t k = first; k < last; ++k) {
      merged[static_cast<size_t>(lists.Pixel[static_cast<size_t>(k)] - lo)] += lists.Weight[static_cast<size_t>(k)];
    }
    int64_t absSum = 0;
    int16_t* w = windows.Weights.data() + static_cast<size_t>(i) * static_cast<size_t>(taps);
    for (int32_t k = 0; k < taps; ++k) {
      const int64_t v = merged[static_cast<size_t>(k)];
      if (!FitsInt16(v)) return false;
      absSum += std::llabs(v);
      w[k] = static_cast<int16_t>(v);
    }
    if (absSum > kMaxAbsWeightSum) return false;
    windows.Start[static_cast<size_t>(i)] = lo;
    windows.Sum[static_cast<size_t>(i)] = lists.WeightSum[static_cast<size_t>(i)];
    windows.ReadEnd = std::max<int64_t>(windows.ReadEnd, static_cast<int64_t>(lo) + taps);
  }
  return true;
}

bool BuildPairLists(const TContributorLists& lists, TPairLists& pairs) {
  pairs = TPairLists{};
  pairs.Count = lists.Count;
  pairs.First.assign(static_cast<size_t>(lists.Count) + 1, 0);
  pairs.Sum.assign(static_cast<size_t>(lists.Count), 0);
  for (int32_t i = 0; i < lists.Count; ++i) {
    const int32_t first = lists.First[static_cast<size_t>(i)], last = lists.First[static_cast<size_t>(i) + 1];
    int64_t absSum = 0;
    for (int32_t k = first; k < last; k += 2) {
      const int32_t a = lists.Weight[static_cast<size_t>(k)];
      const int32_t b = k + 1 < last ? lists.Weight[static_cast<size_t>(k) + 1] : 0;
      if (!FitsInt16(a) || !FitsInt16(b)) return false;
      absSum += std::llabs(static_cast<int64_t>(a)) + std::llabs(static_cast<int64_t>(b));
      pairs.RowA.push_back(lists.Pixel[static_cast<size_t>(k)]);
      pairs.RowB.push_back(k + 1 < last ? lists.Pixel[static_cast<size_t>(k) + 1] : lists.Pixel[static_cast<size_t>(k)]);
      pairs.WeightA.push_back(static_cast<int16_t>(a));
      pairs.WeightB.push_back(static_cast<int16_t>(b));
    }
    if (absSum > kMaxAbsWeightSum) return false;
    pairs.Sum[static_cast<size_t>(i)] = lists.WeightSum[static_cast<size_t>(i)];
    pairs.First[static_cast<size_t>(i) + 1] = static_cast<int32_t>(pairs.RowA.size());
  }
  return true;
}

namespace {

template <int C>
void WindowRowT(const uint8_t* src, int32_t srcBase, const TWindowLists& windows, int32_t first, int32_t last,
                uint8_t* dst) {
  const int32_t taps = windows.Taps;
  for (int32_t i = first; i < last; ++i) {
    const int16_t* w = windows.Weights.data() + static_cast<size_t>(i) * static_cast<size_t>(taps);
    const uint8_t* p = src + static_cast<ptrdiff_t>(windows.Start[static_cast<size_t>(i)] - srcBase) * C;
    int32_t total[C] = {};
    for (int32_t k = 0; k < taps; ++k) {
      for (int c = 0; c < C; ++c) total[c] += w[k] * p[static_cast<size_t>(k) * C + c];
    }
    const int32_t sum = windows.Sum[static_cast<size_t>(i)];
    for (int c = 0; c < C; ++c) dst[static_cast<size_t>(i) * C + c] = ResampleOutputByte(total[c], sum);
  }
}

}  // namespace

void WindowRowPassPortable(const uint8_t* src, int32_t srcBase, int channels, const TWindowLists& windows,
                           int32_t first, int32_t last, uint8_t* dst) {
  if (channels == 3) {
    WindowRowT<3>(src, srcBase, windows, first, last, dst);
  } else {
    WindowRowT<1>(src, srcBase, windows, first, last, dst);
  }
}

int32_t WindowsInsideRow(const TWindowLists& windows, int channels, int64_t pixels) {
  const int64_t rowBytes = pixels * channels;
  int32_t k = 0;
  while (k < windows.Count &&
         (static_cast<int64_t>(windows.Start[static_cast<size_t>(k)]) + windows.Taps) * channels +
                 static_cast<int64_t>(kWindowOverread) <=
             rowBytes) {
    ++k;
  }
  return k;
}

void PairColumnPassPortable(const uint8_t* inter, size_t stride, const TPairLists& pairs, int32_t row,
                            size_t byteBegin, size_t byteEnd, uint8_t* dst) {
  constexpr size_t kChunk = 256;
  int32_t acc[kChunk];
  const int32_t sum = pairs.Sum[static_cast<size_t>(row)];
  const int32_t first = pairs.First[static_cast<size_t>(row)], last = pairs.First[static_cast<size_t>(row) + 1];
  for (size_t b0 = byteBegin; b0 < byteEnd; b0 += kChunk) {
    const size_t n = std::min(kChunk, byteEnd - b0);
    std::fill(acc, acc + n, 0);
    for (int32_t k = first; k < last; ++k) {
      const uint8_t* a = inter + static_cast<size_t>(pairs.RowA[static_cast<size_t>(k)]) * stride + b0;
      const uint8_t* b = inter + static_cast<size_t>(pairs.RowB[static_cast<size_t>(k)]) * stride + b0;
      const int32_t wa = pairs.WeightA[static_cast<size_t>(k)], wb = pairs.WeightB[static_cast<size_t>(k)];
      for (size_t j = 0; j < n; ++j) acc[j] += wa * a[j] + wb * b[j];
    }
    if (sum == 0) {
      for (size_t j = 0; j < n; ++j) dst[b0 - byteBegin + j] = ResampleOutputByte(acc[j], sum);
      continue;
    }
    // Truncating division through doubles, exact for the bounds the list
    // builders check: unlike an integer division it vectorises (SSE2, NEON).
    const double divisor = sum;
    for (size_t j = 0; j < n; ++j) {
      const auto v = static_cast<int32_t>(static_cast<double>(acc[j]) / divisor);
      dst[b0 - byteBegin + j] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  }
}

void WindowRowPass(const uint8_t* src, int32_t srcBase, int channels, const TWindowLists& windows, int32_t first,
                   int32_t last, uint8_t* dst) {
  if (UseAvx2()) {
    WindowRowPassAvx2(src, srcBase, channels, windows, first, last, dst);
  } else {
    WindowRowPassPortable(src, srcBase, channels, windows, first, last, dst);
  }
}

void PairColumnPass(const uint8_t* inter, size_t stride, const TPairLists& pairs, int32_t row, size_t byteBegin,
                    size_t byteEnd, uint8_t* dst) {
  if (UseAvx2()) {
    PairColumnPassAvx2(inter, stride, pairs, row, byteBegin, byteEnd, dst);
  } else {
    PairColumnPassPortable(inter, stride, pairs, row, byteBegin, byteEnd, dst);
  }
}
