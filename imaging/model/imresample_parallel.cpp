#include "imaging/model/imresample_parallel.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "imaging/model/imparallel.h"
#include "imaging/model/imresample_rows.h"
#include "platform/sysutils.h"

namespace {

// Slack after every buffer the kernels read, for their whole-vector loads.
constexpr size_t kSlack = 64;

std::vector<uint8_t> AllocateBuffer(size_t bytes) {
  try {
    return std::vector<uint8_t>(bytes + kSlack, 0);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  } catch (const std::length_error&) {
    throw EOutOfMemory("Out of memory");
  }
}

int32_t CeilDiv(int64_t a, int64_t b) { return static_cast<int32_t>((a + b - 1) / b); }

}  // namespace

bool ResampleKernelParallel(int channels, int32_t sw, int32_t sh, int32_t tw, int32_t th,
                            const TResampleKernel& kernel, const std::vector<const uint8_t*>& srcRows,
                            TFastRowSource srcKind, const std::vector<uint8_t*>& dstRows, TFastRowTarget dstKind,
                            const TResamplePercent& percent) {
  if (channels != 1 && channels != 3) return false;
  if (srcKind == TFastRowSource::Bits && channels != 1) return false;
  if (dstKind == TFastRowTarget::GrayTo24 && channels != 1) return false;
  if (static_cast<int64_t>(srcRows.size()) < sh || static_cast<int64_t>(dstRows.size()) < th) return false;

  const TContributorLists horz = BuildContributorLists(kernel, ResampleScale(sw, tw), sw, tw);
  const TContributorLists vert = BuildContributorLists(kernel, ResampleScale(sh, th), sh, th);
  TWindowLists windows;
  TPairLists pairs;
  if (!BuildWindowLists(horz, windows) || !BuildPairLists(vert, pairs)) return false;

  const size_t c = static_cast<size_t>(channels);
  const size_t stride = static_cast<size_t>(tw) * c;
  std::vector<uint8_t> inter = AllocateBuffer(stride * static_cast<size_t>(sh));

  const long double f = 100.0L / (sh + tw + 0.5L);
  int32_t last = -1;
  auto report = [&](int64_t done) {
    if (!percent) return;
    const int32_t value = static_cast<int32_t>(Trunc(done * f));
    if (value != last) {
      last = value;
      percent(value);
    }
  };

  const int32_t threads = ProcessingThreads();
  const size_t scratchBytes =
      std::max<size_t>(static_cast<size_t>(sw), static_cast<size_t>(windows.ReadEnd)) * c + kSlack;

  // First pass: bands of source rows, each row copied into a padded buffer
  // (so that the window loads stay inside memory we own) and filtered.
  const int32_t rowsPerBand = std::clamp(sh / std::max(1, threads * 8), 1, 32);
  const int32_t rowBands = CeilDiv(sh, rowsPerBand);
  ParallelBands(
      rowBands,
      [&](int32_t band) {
        std::vector<uint8_t> scratch(scratchBytes, 0);
        const int32_t y0 = band * rowsPerBand, y1 = std::min(sh, y0 + rowsPerBand);
        for (int32_t y = y0; y < y1; ++y) {
          const uint8_t* row = srcRows[static_cast<size_t>(y)];
          if (srcKind == TFastRowSource::Bits) {
            for (int32_t x = 0; x < sw; ++x) scratch[static_cast<size_t>(x)] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
          } else {
            std::memcpy(scratch.data(), row, static_cast<size_t>(sw) * c);
          }
          WindowRowPass(scratch.data(), channels, windows, inter.data() + stride * static_cast<size_t>(y));
        }
      },
      [&](int32_t band) {
        const int32_t y0 = band * rowsPerBand, y1 = std::min(sh, y0 + rowsPerBand);
        for (int32_t y = y0; y < y1; ++y) report(static_cast<int64_t>(y) + 1);
      });

  // Second pass: bands of target columns, every target row of a band, so
  // that bands complete in column order for the progress events.
  const int32_t colsPerBand = std::max<int32_t>(32, (CeilDiv(tw, std::max(1, threads * 4)) + 31) / 32 * 32);
  const int32_t colBands = CeilDiv(tw, colsPerBand);
  ParallelBands(
      colBands,
      [&](int32_t band) {
        const int32_t x0 = band * colsPerBand, x1 = std::min(tw, x0 + colsPerBand);
        const size_t b0 = static_cast<size_t>(x0) * c, b1 = static_cast<size_t>(x1) * c;
        std::vector<uint8_t> out(b1 - b0);
        for (int32_t y = 0; y < th; ++y) {
          PairColumnPass(inter.data(), stride, pairs, y, b0, b1, out.data());
          uint8_t* dst = dstRows[static_cast<size_t>(y)];
          if (dstKind == TFastRowTarget::GrayTo24) {
            for (int32_t x = x0; x < x1; ++x) std::memset(dst + static_cast<size_t>(x) * 3, out[static_cast<size_t>(x - x0)], 3);
          } else {
            std::memcpy(dst + b0, out.data(), b1 - b0);
          }
        }
      },
      [&](int32_t band) {
        const int32_t x0 = band * colsPerBand, x1 = std::min(tw, x0 + colsPerBand);
        for (int32_t x = x0; x < x1; ++x) report(static_cast<int64_t>(sh) + x + 1);
      });
  return true;
}
