// Row kernels of the fast kernel resampler: the contributor lists rewritten
// for straight-line loops, and the two passes over one row as portable C++
// and as AVX2 code. Each kernel computes exactly the integer sums and the
// output rule of the reference passes; only the order of the additions
// differs, which integer addition does not see.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/model/transform/imresample_filters.h"

// The horizontal lists as windows: target pixel i reads source pixels
// Start[i] .. Start[i] + Taps - 1 with weights Weights[i * Taps ..]. Entries
// that name one source pixel twice (mirrored borders, clamping) are merged
// into one weight, pixels a list skips get weight 0, and every window is
// padded with zero weights to Taps, a multiple of 8. Sum[i] is the list's
// weight sum, unchanged.
struct TWindowLists {
  int32_t Count = 0;
  int32_t Taps = 0;
  std::vector<int32_t> Start;
  std::vector<int16_t> Weights;
  std::vector<int32_t> Sum;
  // Highest source pixel a window reads, padding included, plus 1.
  int64_t ReadEnd = 0;
};

// Builds the windows; false when a merged weight does not fit 16 bits or a
// list's weights are too large for the exact division the kernels use (no
// kernel of the library comes near either limit).
bool BuildWindowLists(const TContributorLists& lists, TWindowLists& windows);

// The vertical lists as pairs of rows: list i owns pairs First[i] ..
// First[i + 1] - 1; pair k reads rows RowA[k] and RowB[k] with weights
// WeightA[k] and WeightB[k] (a list of odd length ends with a pair whose
// second weight is 0).
struct TPairLists {
  int32_t Count = 0;
  std::vector<int32_t> First;
  std::vector<int32_t> RowA, RowB;
  std::vector<int16_t> WeightA, WeightB;
  std::vector<int32_t> Sum;
};

bool BuildPairLists(const TContributorLists& lists, TPairLists& pairs);

// Bytes a window's loads may reach past its last tap's pixel.
constexpr size_t kWindowOverread = 16;

// First pass over windows first .. last - 1 of one row: source pixel p
// (`channels` bytes, 1 or 3) is at src + (p - srcBase) * channels, and each
// window's bytes from its Start to Start + Taps pixels, plus
// kWindowOverread, are readable. Target pixel i goes to dst + i * channels.
void WindowRowPass(const uint8_t* src, int32_t srcBase, int channels, const TWindowLists& windows, int32_t first,
                   int32_t last, uint8_t* dst);
// How many leading windows read only inside a row of `pixels` pixels (the
// rest read from a padded copy of the row's end).
int32_t WindowsInsideRow(const TWindowLists& windows, int channels, int64_t pixels);
// Second pass for target row `row`: bytes byteBegin .. byteEnd - 1 of the
// intermediate rows (row r at inter + r * stride); rows stay readable 32
// bytes past byteEnd. dst receives byteEnd - byteBegin bytes.
void PairColumnPass(const uint8_t* inter, size_t stride, const TPairLists& pairs, int32_t row, size_t byteBegin,
                    size_t byteEnd, uint8_t* dst);

// The same in portable C++ and in AVX2 (only to be called where the
// processor has AVX2).
void WindowRowPassPortable(const uint8_t* src, int32_t srcBase, int channels, const TWindowLists& windows,
                           int32_t first, int32_t last, uint8_t* dst);
void PairColumnPassPortable(const uint8_t* inter, size_t stride, const TPairLists& pairs, int32_t row,
                            size_t byteBegin, size_t byteEnd, uint8_t* dst);
void WindowRowPassAvx2(const uint8_t* src, int32_t srcBase, int channels, const TWindowLists& windows, int32_t first,
                       int32_t last, uint8_t* dst);
void PairColumnPassAvx2(const uint8_t* inter, size_t stride, const TPairLists& pairs, int32_t row, size_t byteBegin,
                        size_t byteEnd, uint8_t* dst);
