#include "imaging/model/transform/imresample_parallel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>

#include "imaging/model/core/imparallel.h"
#include "imaging/model/transform/imresample_rows.h"
#include "imaging/model/transform/imresample_weights.h"
#include "platform/gdi/canvas/pixelmemory.h"
#include "platform/sysutils.h"

namespace {

// Slack after every buffer the kernels read, for their whole-vector loads.
constexpr size_t kSlack = 64;

// A block for `bytes` bytes plus the slack, whose contents the caller writes
// before reading (only the slack is cleared). A display image's intermediate
// image is megabytes large: from pixel memory, whose kept blocks serve the
// next picture without fresh pages.
TPixelBlock AllocateBuffer(size_t bytes) {
  if (bytes > SIZE_MAX - kSlack) throw EOutOfMemory("Out of memory");
  try {
    TPixelBlock buffer = AllocatePixelBlock(bytes + kSlack);
    std::memset(buffer.get() + bytes, 0, kSlack);
    return buffer;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
}

int32_t CeilDiv(int64_t a, int64_t b) { return static_cast<int32_t>((a + b - 1) / b); }

// The prepared lists of one pass. A gallery's photos mostly share a few
// sizes, so the lists of recent passes are kept: the same kernel, lengths
// and direction always give the same lists.
struct TPreparedPass {
  TResampleKernelFunc Kernel = nullptr;
  double Support = 0;
  TResampleGeometry Geometry = TResampleGeometry::Corners;
  int32_t SrcLen = 0, DstLen = 0;
  bool Vertical = false;
  bool Usable = false;
  std::shared_ptr<const TWindowLists> Windows;
  std::shared_ptr<const TPairLists> Pairs;
};

std::shared_ptr<const TPreparedPass> PreparedPass(const TResampleKernel& kernel, int32_t srcLen, int32_t dstLen,
                                                  bool vertical) {
  static std::mutex mutex;
  static std::vector<std::shared_ptr<const TPreparedPass>> recent;  // most recent last
  constexpr size_t kKept = 8;
  auto same = [&](const TPreparedPass& p) {
    return p.Kernel == kernel.Kernel && p.Support == kernel.Support && p.Geometry == kernel.Geometry &&
           p.SrcLen == srcLen && p.DstLen == dstLen && p.Vertical == vertical;
  };
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (size_t k = 0; k < recent.size(); ++k) {
      if (same(*recent[k])) {
        std::shared_ptr<const TPreparedPass> hit = recent[k];
        recent.erase(recent.begin() + static_cast<ptrdiff_t>(k));
        recent.push_back(hit);
        return hit;
      }
    }
  }
  auto pass = std::make_shared<TPreparedPass>();
  pass->Kernel = kernel.Kernel;
  pass->Support = kernel.Support;
  pass->Geometry = kernel.Geometry;
  pass->SrcLen = srcLen;
  pass->DstLen = dstLen;
  pass->Vertical = vertical;
  const TContributorLists lists = BuildContributorListsByPhase(kernel, srcLen, dstLen);
  if (vertical) {
    auto pairs = std::make_shared<TPairLists>();
    pass->Usable = BuildPairLists(lists, *pairs);
    pass->Pairs = std::move(pairs);
  } else {
    auto windows = std::make_shared<TWindowLists>();
    pass->Usable = BuildWindowLists(lists, *windows);
    pass->Windows = std::move(windows);
  }
  std::lock_guard<std::mutex> lock(mutex);
  if (recent.size() >= kKept) recent.erase(recent.begin());
  recent.push_back(pass);
  return pass;
}

// How the first pass reads source rows. Byte rows are read where they lie,
// except by the windows at a row's end, whose loads would pass it: those
// read a copy of the row's last pixels with room behind it. Bit rows are
// expanded into bytes first.
struct TRowReading {
  TFastRowSource Kind = TFastRowSource::Bytes;
  int Channels = 3;
  int32_t Width = 0;       // source pixels in a row
  int32_t Inside = 0;      // windows 0 .. Inside - 1 read the row itself
  int32_t TailFirst = 0;   // first source pixel the other windows read
  size_t ScratchBytes = 0;

  TRowReading(const TWindowLists& windows, int channels, int32_t sw, TFastRowSource kind)
      : Kind(kind), Channels(channels), Width(sw) {
    const size_t c = static_cast<size_t>(channels);
    const size_t readEnd = std::max<size_t>(static_cast<size_t>(sw), static_cast<size_t>(windows.ReadEnd));
    if (kind == TFastRowSource::Bits) {
      ScratchBytes = readEnd * c + kSlack;
      return;
    }
    Inside = WindowsInsideRow(windows, channels, sw);
    TailFirst = sw;
    for (int32_t i = Inside; i < windows.Count; ++i) TailFirst = std::min(TailFirst, windows.Start[static_cast<size_t>(i)]);
    ScratchBytes = (readEnd - static_cast<size_t>(TailFirst)) * c + kSlack;
  }

  // Filters one source row into dst; `scratch` holds ScratchBytes bytes
  // (its last kSlack bytes cleared once).
  void Filter(const TWindowLists& windows, const uint8_t* row, uint8_t* scratch, uint8_t* dst) const {
    if (Kind == TFastRowSource::Bits) {
      for (int32_t x = 0; x < Width; ++x) scratch[static_cast<size_t>(x)] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      WindowRowPass(scratch, 0, Channels, windows, 0, windows.Count, dst);
      return;
    }
    if (Inside > 0) WindowRowPass(row, 0, Channels, windows, 0, Inside, dst);
    if (Inside < windows.Count) {
      const size_t c = static_cast<size_t>(Channels);
      std::memcpy(scratch, row + static_cast<size_t>(TailFirst) * c, static_cast<size_t>(Width - TailFirst) * c);
      WindowRowPass(scratch, TailFirst, Channels, windows, Inside, windows.Count, dst);
    }
  }
};

// Writes filtered bytes first .. first + count - 1 of a target row; a gray
// result (one byte a pixel) goes into all three bytes of each 24-bit pixel.
void StoreTarget(TFastRowTarget kind, const uint8_t* bytes, size_t first, size_t count, uint8_t* row) {
  if (kind == TFastRowTarget::GrayTo24) {
    for (size_t x = 0; x < count; ++x) std::memset(row + (first + x) * 3, bytes[x], 3);
  } else {
    std::memcpy(row + first, bytes, count);
  }
}

// No progress to report: each target row of y0 .. y1 - 1 is made as soon as
// the intermediate rows it reads exist. Those live in a ring of R rows, R
// the most rows that must be kept at once, small enough to stay in the
// processor's caches, instead of an intermediate image of the source's
// height; intermediate rows no target row of the band reads are not made.
void RingPasses(int channels, int32_t sw, int32_t sh, int32_t tw, int32_t y0, int32_t y1, const TWindowLists& windows,
                const TPairLists& pairs, const std::vector<const uint8_t*>& srcRows, TFastRowSource srcKind,
                const std::vector<uint8_t*>& dstRows, TFastRowTarget dstKind) {
  const size_t c = static_cast<size_t>(channels);
  const size_t stride = static_cast<size_t>(tw) * c;
  // Rows are made in ascending order up to the highest row read so far;
  // target row y needs rows lo(y) .. hi(y) still in the ring.
  std::vector<int32_t> reach(static_cast<size_t>(y1));
  std::vector<uint8_t> needed(static_cast<size_t>(sh), 0);
  int32_t ring = 1, highest = -1;
  for (int32_t y = y0; y < y1; ++y) {
    int32_t lo = INT32_MAX, hi = -1;
    for (int32_t k = pairs.First[static_cast<size_t>(y)]; k < pairs.First[static_cast<size_t>(y) + 1]; ++k) {
      for (int32_t row : {pairs.RowA[static_cast<size_t>(k)], pairs.RowB[static_cast<size_t>(k)]}) {
        lo = std::min(lo, row);
        hi = std::max(hi, row);
        needed[static_cast<size_t>(row)] = 1;
      }
    }
    highest = std::max(highest, hi);
    reach[static_cast<size_t>(y)] = highest;
    if (hi >= 0) ring = std::max(ring, highest - lo + 1);
  }
  TPairLists slots = pairs;
  for (int32_t& row : slots.RowA) row %= ring;
  for (int32_t& row : slots.RowB) row %= ring;

  const TPixelBlock rows = AllocateBuffer(stride * static_cast<size_t>(ring));
  const TRowReading reading(windows, channels, sw, srcKind);
  std::vector<uint8_t> scratch(reading.ScratchBytes, 0);
  std::vector<uint8_t> out(dstKind == TFastRowTarget::GrayTo24 ? stride : 0);
  int32_t made = 0;
  for (int32_t y = y0; y < y1; ++y) {
    for (; made <= reach[static_cast<size_t>(y)]; ++made) {
      if (!needed[static_cast<size_t>(made)]) continue;
      reading.Filter(windows, srcRows[static_cast<size_t>(made)], scratch.data(),
                     rows.get() + stride * static_cast<size_t>(made % ring));
    }
    uint8_t* dst = dstRows[static_cast<size_t>(y)];
    if (dstKind == TFastRowTarget::GrayTo24) {
      PairColumnPass(rows.get(), stride, slots, y, 0, stride, out.data());
      StoreTarget(dstKind, out.data(), 0, stride, dst);
    } else {
      PairColumnPass(rows.get(), stride, slots, y, 0, stride, dst);
    }
  }
}

}  // namespace

bool ResampleKernelParallel(int channels, int32_t sw, int32_t sh, int32_t tw, int32_t th,
                            const TResampleKernel& kernel, const std::vector<const uint8_t*>& srcRows,
                            TFastRowSource srcKind, const std::vector<uint8_t*>& dstRows, TFastRowTarget dstKind,
                            const TResamplePercent& percent) {
  if (channels != 1 && channels != 3) return false;
  if (srcKind == TFastRowSource::Bits && channels != 1) return false;
  if (dstKind == TFastRowTarget::GrayTo24 && channels != 1) return false;
  if (static_cast<int64_t>(srcRows.size()) < sh || static_cast<int64_t>(dstRows.size()) < th) return false;

  const std::shared_ptr<const TPreparedPass> horz = PreparedPass(kernel, sw, tw, false);
  const std::shared_ptr<const TPreparedPass> vert = PreparedPass(kernel, sh, th, true);
  if (!horz->Usable || !vert->Usable) return false;
  const TWindowLists& windows = *horz->Windows;
  const TPairLists& pairs = *vert->Pairs;

  if (!percent) {
    // Bands of target rows, each through a ring of its own: no intermediate
    // image (a fitted photo's would be megabytes), at the price of making
    // again the few intermediate rows two bands share.
    const int32_t bands = std::max(1, std::min(th, BandThreads()));
    const int32_t rowsPerBand = CeilDiv(th, bands);
    ParallelBands(CeilDiv(th, rowsPerBand), [&](int32_t band) {
      const int32_t y0 = band * rowsPerBand, y1 = std::min(th, y0 + rowsPerBand);
      RingPasses(channels, sw, sh, tw, y0, y1, windows, pairs, srcRows, srcKind, dstRows, dstKind);
    });
    CountFastEngineRun();
    return true;
  }

  const size_t c = static_cast<size_t>(channels);
  const size_t stride = static_cast<size_t>(tw) * c;
  // The intermediate image: every byte of its rows is written by the first
  // pass before the second reads it.
  if (sh > 0 && stride > SIZE_MAX / static_cast<size_t>(sh)) throw EOutOfMemory("Out of memory");
  const TPixelBlock inter = AllocateBuffer(stride * static_cast<size_t>(sh));

  TResampleProgress report(percent, sh, tw);

  const int32_t threads = ProcessingThreads();
  const TRowReading reading(windows, channels, sw, srcKind);

  // First pass: bands of source rows.
  const int32_t rowsPerBand = std::clamp(sh / std::max(1, threads * 8), 1, 32);
  const int32_t rowBands = CeilDiv(sh, rowsPerBand);
  ParallelBands(
      rowBands,
      [&](int32_t band) {
        std::vector<uint8_t> scratch(reading.ScratchBytes, 0);
        const int32_t y0 = band * rowsPerBand, y1 = std::min(sh, y0 + rowsPerBand);
        for (int32_t y = y0; y < y1; ++y) {
          reading.Filter(windows, srcRows[static_cast<size_t>(y)], scratch.data(),
                         inter.get() + stride * static_cast<size_t>(y));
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
          PairColumnPass(inter.get(), stride, pairs, y, b0, b1, out.data());
          StoreTarget(dstKind, out.data(), b0, b1 - b0, dstRows[static_cast<size_t>(y)]);
        }
      },
      [&](int32_t band) {
        const int32_t x0 = band * colsPerBand, x1 = std::min(tw, x0 + colsPerBand);
        for (int32_t x = x0; x < x1; ++x) report(static_cast<int64_t>(sh) + x + 1);
      });
  CountFastEngineRun();
  return true;
}
