#include "imaging/model/transform/imresample_passes.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/sysutils.h"

namespace {

template <int C>
void RowPassT(const uint8_t* src, const TContributorLists& lists, uint8_t* dst) {
  const int32_t* first = lists.First.data();
  const int32_t* pixel = lists.Pixel.data();
  const int32_t* weight = lists.Weight.data();
  for (int32_t i = 0; i < lists.Count; ++i) {
    int32_t total[C] = {};
    for (int32_t k = first[i]; k < first[i + 1]; ++k) {
      const uint8_t* p = src + static_cast<size_t>(pixel[k]) * C;
      const int32_t w = weight[k];
      for (int c = 0; c < C; ++c) total[c] += w * p[c];
    }
    const int32_t sum = lists.WeightSum[static_cast<size_t>(i)];
    for (int c = 0; c < C; ++c) dst[static_cast<size_t>(i) * C + c] = ResampleOutputByte(total[c], sum);
  }
}

}  // namespace

TResampleProgress::TResampleProgress(const TResamplePercent& percent, int32_t sh, int32_t tw)
    : percent_(percent), f_(100.0L / (sh + tw + 0.5L)) {}

void TResampleProgress::operator()(int64_t done) {
  if (!percent_) return;
  const int32_t value = static_cast<int32_t>(Trunc(done * f_));
  if (value != last_) {
    last_ = value;
    percent_(value);
  }
}

void ResampleRowPass(const uint8_t* src, int channels, const TContributorLists& lists, uint8_t* dst) {
  if (channels == 3) {
    RowPassT<3>(src, lists, dst);
  } else {
    RowPassT<1>(src, lists, dst);
  }
}

void ResampleColumnPass(const uint8_t* inter, size_t stride, const TContributorLists& lists, int32_t row,
                        size_t byteBegin, size_t byteEnd, int32_t* acc, uint8_t* dst) {
  const size_t n = byteEnd - byteBegin;
  std::fill(acc, acc + n, 0);
  for (int32_t k = lists.First[static_cast<size_t>(row)]; k < lists.First[static_cast<size_t>(row) + 1]; ++k) {
    const uint8_t* p = inter + static_cast<size_t>(lists.Pixel[static_cast<size_t>(k)]) * stride + byteBegin;
    const int32_t w = lists.Weight[static_cast<size_t>(k)];
    for (size_t b = 0; b < n; ++b) acc[b] += w * p[b];
  }
  const int32_t sum = lists.WeightSum[static_cast<size_t>(row)];
  for (size_t b = 0; b < n; ++b) dst[b] = ResampleOutputByte(acc[b], sum);
}

void ResampleKernelRows(int channels, int32_t sw, int32_t sh, int32_t tw, int32_t th, const TResampleKernel& kernel,
                        const TResampleRowReader& reader, const TResampleRowWriter& writer,
                        const TResamplePercent& percent, int32_t stripPixels) {
  const TContributorLists horz = BuildContributorLists(kernel, KernelPassScale(kernel, sw, tw), sw, tw);
  const TContributorLists vert = BuildContributorLists(kernel, KernelPassScale(kernel, sh, th), sh, th);

  const size_t stride = static_cast<size_t>(tw) * static_cast<size_t>(channels);
  std::vector<uint8_t> inter;
  try {
    inter.resize(stride * static_cast<size_t>(sh));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  } catch (const std::length_error&) {
    throw EOutOfMemory("Out of memory");
  }

  TResampleProgress report(percent, sh, tw);

  for (int32_t y = 0; y < sh; ++y) {
    ResampleRowPass(reader(y), channels, horz, inter.data() + stride * static_cast<size_t>(y));
    report(static_cast<int64_t>(y) + 1);
  }

  if (stripPixels < 1) stripPixels = tw;
  std::vector<int32_t> acc(static_cast<size_t>(std::min(stripPixels, tw)) * static_cast<size_t>(channels));
  std::vector<uint8_t> out(acc.size());
  for (int32_t x0 = 0; x0 < tw; x0 += stripPixels) {
    const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(x0) + stripPixels, tw));
    const size_t b0 = static_cast<size_t>(x0) * static_cast<size_t>(channels);
    const size_t b1 = static_cast<size_t>(x1) * static_cast<size_t>(channels);
    for (int32_t y = 0; y < th; ++y) {
      ResampleColumnPass(inter.data(), stride, vert, y, b0, b1, acc.data(), out.data());
      writer(y, x0, x1, out.data());
    }
    for (int32_t x = x0; x < x1; ++x) report(static_cast<int64_t>(sh) + x + 1);
  }
}
