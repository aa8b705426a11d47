// AVX2 versions of the fast resampler's row kernels. Only this file's
// functions carry the AVX2 target; callers check the processor first.
#include <algorithm>
#include <cstring>

#include "imaging/model/transform/imresample_rows.h"

#if defined(__x86_64__) || defined(__i386__)
// Everything below, lambdas included, is compiled for AVX2 (GCC through its
// target pragma, clang through an attribute on every function).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
#include <immintrin.h>

#define QRCL_AVX2

namespace {

// Truncating division of eight totals by one divisor through doubles (exact
// for the bounds BuildWindowLists and BuildPairLists check).
QRCL_AVX2 inline __m256i DivideTruncate(__m256i totals, __m256d divisor) {
  const __m256d lo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(totals));
  const __m256d hi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(totals, 1));
  const __m128i qlo = _mm256_cvttpd_epi32(_mm256_div_pd(lo, divisor));
  const __m128i qhi = _mm256_cvttpd_epi32(_mm256_div_pd(hi, divisor));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(qlo), qhi, 1);
}

QRCL_AVX2 inline __m128i DivideTruncate4(__m128i totals, __m256d divisor) {
  return _mm256_cvttpd_epi32(_mm256_div_pd(_mm256_cvtepi32_pd(totals), divisor));
}

// Three-byte pixels: eight window taps per step. The two 128-bit lanes take
// pixels k .. k + 3 and k + 4 .. k + 7; in each lane the shuffles build the
// word pairs (B0, B1), (G0, G1), (R0, R1) and (B2, B3), ... that pmaddwd
// multiplies with the weight pairs (w0, w1) and (w2, w3).
QRCL_AVX2 void WindowRow3(const uint8_t* src, int32_t srcBase, const TWindowLists& windows, int32_t first,
                          int32_t last, uint8_t* dst) {
  const __m256i shufLo = _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1,  //
                                          0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1);
  const __m256i shufHi = _mm256_setr_epi8(6, -1, 9, -1, 7, -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1,  //
                                          6, -1, 9, -1, 7, -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1);
  const __m256i pickLo = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2);
  const __m256i pickHi = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
  const int32_t taps = windows.Taps;
  for (int32_t i = first; i < last; ++i) {
    const int16_t* w = windows.Weights.data() + static_cast<size_t>(i) * static_cast<size_t>(taps);
    const uint8_t* p = src + static_cast<ptrdiff_t>(windows.Start[static_cast<size_t>(i)] - srcBase) * 3;
    __m256i acc0 = _mm256_setzero_si256(), acc1 = _mm256_setzero_si256();
    for (int32_t k = 0; k < taps; k += 8) {
      const uint8_t* q = p + static_cast<size_t>(k) * 3;
      const __m256i px = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 12)), 1);
      const __m256i wv = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k)));
      acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_shuffle_epi8(px, shufLo),
                                                       _mm256_permutevar8x32_epi32(wv, pickLo)));
      acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_shuffle_epi8(px, shufHi),
                                                       _mm256_permutevar8x32_epi32(wv, pickHi)));
    }
    const __m256i acc = _mm256_add_epi32(acc0, acc1);
    const __m128i t = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    const int32_t sum = windows.Sum[static_cast<size_t>(i)];
    uint8_t* out = dst + static_cast<size_t>(i) * 3;
    if (sum == 0) {
      alignas(16) int32_t total[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(total), t);
      for (int c = 0; c < 3; ++c) out[c] = ResampleOutputByte(total[c], 0);
      continue;
    }
    const __m128i q = DivideTruncate4(t, _mm256_set1_pd(static_cast<double>(sum)));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q, q), _mm_setzero_si128());
    const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
  }
}

// One-byte pixels: eight taps per step, four target pixels per division.
QRCL_AVX2 void WindowRow1(const uint8_t* src, int32_t srcBase, const TWindowLists& windows, int32_t first,
                          int32_t last, uint8_t* dst) {
  const int32_t taps = windows.Taps;
  alignas(16) int32_t totals[4];
  alignas(16) int32_t sums[4];
  int32_t pending = 0;
  auto flush = [&](int32_t end) {
    bool zero = false;
    for (int32_t j = 0; j < pending; ++j) zero = zero || sums[j] == 0;
    if (zero || pending < 4) {
      for (int32_t j = 0; j < pending; ++j) dst[end - pending + j] = ResampleOutputByte(totals[j], sums[j]);
    } else {
      const __m256d divisor = _mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(sums)));
      const __m128i q = _mm256_cvttpd_epi32(
          _mm256_div_pd(_mm256_cvtepi32_pd(_mm_load_si128(reinterpret_cast<const __m128i*>(totals))), divisor));
      const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q, q), _mm_setzero_si128());
      const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
      std::memcpy(dst + end - 4, &v, 4);
    }
    pending = 0;
  };
  for (int32_t i = first; i < last; ++i) {
    const int16_t* w = windows.Weights.data() + static_cast<size_t>(i) * static_cast<size_t>(taps);
    const uint8_t* p = src + (windows.Start[static_cast<size_t>(i)] - srcBase);
    __m128i acc = _mm_setzero_si128();
    for (int32_t k = 0; k < taps; k += 8) {
      const __m128i px = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k)));
      acc = _mm_add_epi32(acc, _mm_madd_epi16(px, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k))));
    }
    acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, 0x4E));
    acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, 0xB1));
    totals[pending] = _mm_cvtsi128_si32(acc);
    sums[pending] = windows.Sum[static_cast<size_t>(i)];
    if (++pending == 4) flush(i + 1);
  }
  flush(last);
}

}  // namespace

QRCL_AVX2 void WindowRowPassAvx2(const uint8_t* src, int32_t srcBase, int channels, const TWindowLists& windows,
                                 int32_t first, int32_t last, uint8_t* dst) {
  if (channels == 3) {
    WindowRow3(src, srcBase, windows, first, last, dst);
  } else {
    WindowRow1(src, srcBase, windows, first, last, dst);
  }
}

// 32 bytes of the target row per step, two intermediate rows per pmaddwd:
// the byte interleave of rows A and B widened to words pairs each byte with
// its partner, and the weight pair (wA, wB) multiplies both at once. The
// in-lane unpacks scatter the bytes over the four sums in an order that the
// in-lane packs at the end undo.
QRCL_AVX2 void PairColumnPassAvx2(const uint8_t* inter, size_t stride, const TPairLists& pairs, int32_t row,
                                  size_t byteBegin, size_t byteEnd, uint8_t* dst) {
  const int32_t sum = pairs.Sum[static_cast<size_t>(row)];
  if (sum == 0) {
    PairColumnPassPortable(inter, stride, pairs, row, byteBegin, byteEnd, dst);
    return;
  }
  const __m256d divisor = _mm256_set1_pd(static_cast<double>(sum));
  const __m256i zero = _mm256_setzero_si256();
  const int32_t first = pairs.First[static_cast<size_t>(row)], last = pairs.First[static_cast<size_t>(row) + 1];
  for (size_t b = byteBegin; b < byteEnd; b += 32) {
    __m256i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
    for (int32_t k = first; k < last; ++k) {
      const __m256i a = _mm256_loadu_si256(
          reinterpret_cast<const __m256i*>(inter + static_cast<size_t>(pairs.RowA[static_cast<size_t>(k)]) * stride + b));
      const __m256i c = _mm256_loadu_si256(
          reinterpret_cast<const __m256i*>(inter + static_cast<size_t>(pairs.RowB[static_cast<size_t>(k)]) * stride + b));
      const uint32_t wa = static_cast<uint16_t>(pairs.WeightA[static_cast<size_t>(k)]);
      const uint32_t wb = static_cast<uint16_t>(pairs.WeightB[static_cast<size_t>(k)]);
      const __m256i wv = _mm256_set1_epi32(static_cast<int32_t>(wa | (wb << 16)));
      const __m256i lo = _mm256_unpacklo_epi8(a, c);
      const __m256i hi = _mm256_unpackhi_epi8(a, c);
      acc0 = _mm256_add_epi32(acc0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), wv));
      acc1 = _mm256_add_epi32(acc1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), wv));
      acc2 = _mm256_add_epi32(acc2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), wv));
      acc3 = _mm256_add_epi32(acc3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), wv));
    }
    const __m256i q01 = _mm256_packs_epi32(DivideTruncate(acc0, divisor), DivideTruncate(acc1, divisor));
    const __m256i q23 = _mm256_packs_epi32(DivideTruncate(acc2, divisor), DivideTruncate(acc3, divisor));
    const __m256i bytes = _mm256_packus_epi16(q01, q23);
    if (b + 32 <= byteEnd) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + (b - byteBegin)), bytes);
    } else {
      alignas(32) uint8_t tmp[32];
      _mm256_store_si256(reinterpret_cast<__m256i*>(tmp), bytes);
      std::memcpy(dst + (b - byteBegin), tmp, byteEnd - b);
    }
  }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

#else

void WindowRowPassAvx2(const uint8_t* src, int32_t srcBase, int channels, const TWindowLists& windows, int32_t first,
                       int32_t last, uint8_t* dst) {
  WindowRowPassPortable(src, srcBase, channels, windows, first, last, dst);
}

void PairColumnPassAvx2(const uint8_t* inter, size_t stride, const TPairLists& pairs, int32_t row, size_t byteBegin,
                        size_t byteEnd, uint8_t* dst) {
  PairColumnPassPortable(inter, stride, pairs, row, byteBegin, byteEnd, dst);
}

#endif
