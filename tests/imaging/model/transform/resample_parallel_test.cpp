// The fast kernel resampler on rows that end right before an inaccessible
// page: it reads source rows where they lie, so a load past a row's last
// byte would fault. Every kernel, one and three channels and 1-bit rows, on
// one thread without progress (the ring of intermediate rows), on several
// threads without progress (bands of target rows, a ring each) and on
// several threads with progress (the whole intermediate image), against the
// reference passes' bytes.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/model/core/imparallel.h"
#include "imaging/model/transform/imresample_parallel.h"
#include "imaging/model/transform/imresample_passes.h"

namespace resample_parallel_test {

namespace {

// Rows of `bytes` bytes in one mapping, each ending where an inaccessible
// page begins.
class TGuardedRows {
 public:
  TGuardedRows(int32_t count, size_t bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t each = (bytes + page - 1) / page * page + page;
    span_ = each * static_cast<size_t>(count);
    void* block = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    base_ = static_cast<uint8_t*>(block);
    for (int32_t i = 0; i < count; ++i) {
      uint8_t* guard = base_ + each * static_cast<size_t>(i + 1) - page;
      mprotect(guard, page, PROT_NONE);
      rows_.push_back(guard - bytes);
    }
  }
  ~TGuardedRows() { munmap(base_, span_); }
  TGuardedRows(const TGuardedRows&) = delete;
  TGuardedRows& operator=(const TGuardedRows&) = delete;
  const std::vector<uint8_t*>& Rows() const { return rows_; }

 private:
  uint8_t* base_ = nullptr;
  size_t span_ = 0;
  std::vector<uint8_t*> rows_;
};

struct TKernelCase {
  const char* Name;
  TResampleKernel Kernel;
};

const TKernelCase kKernels[] = {
    {"Triangle", {TriangleFilter, 1.0}}, {"Hermite", {HermiteFilter, 1.0}},   {"Bell", {BellFilter, 1.5}},
    {"BSpline", {BSplineFilter, 2.0}},   {"Lanczos3", {Lanczos3Filter, 3.0}}, {"Mitchell", {MitchellFilter, 2.0}},
    {"Box", {BoxFilter, 1.0}},           {"Linear", {LinearFilter, 1.0}},
};

struct TPass {
  int32_t Sw, Sh, Tw, Th;
};

const TPass kPasses[] = {
    {2, 2, 3, 3},       {5, 40, 3, 9},        {41, 1, 13, 1},  {1, 37, 5, 20},  {37, 23, 101, 67},
    {301, 203, 70, 46}, {403, 299, 150, 112}, {640, 17, 7, 5}, {1500, 4, 2, 2}, {9, 700, 9, 30},
};

// Noise with hard edges, the bytes the reference reads.
std::vector<uint8_t> Picture(size_t bytes, uint32_t seed) {
  std::vector<uint8_t> v(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    seed = seed * 1103515245u + 12345u;
    v[i] = ((i / 11) & 1) ? static_cast<uint8_t>(seed >> 16) : (((i / 5) & 1) ? 255 : 0);
  }
  return v;
}

enum class TRun { RingOneThread, RingPerBand, WholeImageWithProgress };

// A source picture in guarded rows and guarded rows for the target.
struct TGuardedPass {
  TGuardedPass(const TPass& p, int channels, const std::vector<uint8_t>& src, size_t srcStride)
      : Source(p.Sh, srcStride), Target(p.Th, static_cast<size_t>(p.Tw) * static_cast<size_t>(channels)) {
    for (int32_t y = 0; y < p.Sh; ++y) {
      std::memcpy(Source.Rows()[static_cast<size_t>(y)], src.data() + srcStride * static_cast<size_t>(y), srcStride);
      SourceRows.push_back(Source.Rows()[static_cast<size_t>(y)]);
    }
  }
  TGuardedRows Source, Target;
  std::vector<const uint8_t*> SourceRows;
};

// The fast engine's bytes, or empty when it declined.
std::vector<uint8_t> Fast(int channels, TFastRowSource kind, const TPass& p, const TResampleKernel& kernel,
                          const TGuardedPass& rows, TRun run) {
  SetProcessingThreads(run == TRun::RingOneThread ? 1 : 4);
  std::vector<int32_t> progress;
  const TResamplePercent percent = run != TRun::WholeImageWithProgress
                                       ? TResamplePercent()
                                       : TResamplePercent([&](int32_t v) { progress.push_back(v); });
  const bool done = ResampleKernelParallel(channels, p.Sw, p.Sh, p.Tw, p.Th, kernel, rows.SourceRows, kind,
                                           rows.Target.Rows(), TFastRowTarget::Same, percent);
  SetProcessingThreads(0);
  std::vector<uint8_t> out;
  if (!done) return out;
  const size_t dstStride = static_cast<size_t>(p.Tw) * static_cast<size_t>(channels);
  for (uint8_t* row : rows.Target.Rows()) out.insert(out.end(), row, row + dstStride);
  return out;
}

std::vector<uint8_t> Reference(int channels, const TPass& p, const TResampleKernel& kernel,
                               const std::vector<uint8_t>& bytes) {
  const size_t srcStride = static_cast<size_t>(p.Sw) * static_cast<size_t>(channels);
  const size_t dstStride = static_cast<size_t>(p.Tw) * static_cast<size_t>(channels);
  std::vector<uint8_t> out(dstStride * static_cast<size_t>(p.Th));
  ResampleKernelRows(
      channels, p.Sw, p.Sh, p.Tw, p.Th, kernel,
      [&](int32_t y) { return bytes.data() + srcStride * static_cast<size_t>(y); },
      [&](int32_t y, int32_t x0, int32_t x1, const uint8_t* px) {
        std::memcpy(out.data() + dstStride * static_cast<size_t>(y) + static_cast<size_t>(x0) * channels, px,
                    static_cast<size_t>(x1 - x0) * channels);
      },
      nullptr);
  return out;
}

std::string Name(const TKernelCase& k, const TPass& p, int channels, TRun run) {
  return std::string(k.Name) + " " + std::to_string(p.Sw) + "x" + std::to_string(p.Sh) + " -> " + std::to_string(p.Tw) +
         "x" + std::to_string(p.Th) + ", " + std::to_string(channels) + " channel(s), " +
         (run == TRun::RingOneThread ? "ring" : run == TRun::RingPerBand ? "a ring per band" : "whole image");
}

TEST(FastKernelResampler, ByteRowsMatchReferenceWithoutReadingPastThem) {
  for (const TPass& p : kPasses) {
    for (int channels : {1, 3}) {
      const size_t stride = static_cast<size_t>(p.Sw) * static_cast<size_t>(channels);
      const std::vector<uint8_t> src = Picture(stride * static_cast<size_t>(p.Sh), static_cast<uint32_t>(p.Sw + p.Th));
      const TGuardedPass rows(p, channels, src, stride);
      for (const TKernelCase& k : kKernels) {
        const std::vector<uint8_t> want = Reference(channels, p, k.Kernel, src);
        for (TRun run : {TRun::RingOneThread, TRun::RingPerBand, TRun::WholeImageWithProgress}) {
          EXPECT_EQ(Fast(channels, TFastRowSource::Bytes, p, k.Kernel, rows, run), want) << Name(k, p, channels, run);
        }
      }
    }
  }
}

TEST(FastKernelResampler, BitRowsMatchReferenceWithoutReadingPastThem) {
  for (const TPass& p : kPasses) {
    const size_t bitStride = (static_cast<size_t>(p.Sw) + 7) / 8;
    const std::vector<uint8_t> bits = Picture(bitStride * static_cast<size_t>(p.Sh), static_cast<uint32_t>(p.Sh));
    // The same picture as bytes for the reference: set bits are 255.
    std::vector<uint8_t> bytes(static_cast<size_t>(p.Sw) * static_cast<size_t>(p.Sh));
    for (int32_t y = 0; y < p.Sh; ++y) {
      for (int32_t x = 0; x < p.Sw; ++x) {
        const uint8_t b = bits[bitStride * static_cast<size_t>(y) + static_cast<size_t>(x >> 3)];
        bytes[static_cast<size_t>(y) * static_cast<size_t>(p.Sw) + static_cast<size_t>(x)] =
            (b & (0x80 >> (x & 7))) ? 255 : 0;
      }
    }
    const TGuardedPass rows(p, 1, bits, bitStride);
    for (const TKernelCase& k : kKernels) {
      const std::vector<uint8_t> want = Reference(1, p, k.Kernel, bytes);
      for (TRun run : {TRun::RingOneThread, TRun::RingPerBand, TRun::WholeImageWithProgress}) {
        EXPECT_EQ(Fast(1, TFastRowSource::Bits, p, k.Kernel, rows, run), want) << Name(k, p, 1, run);
      }
    }
  }
}

}  // namespace

}  // namespace resample_parallel_test
