// bench-link: qrcl_imaging_model
// The gallery's hot path: Lanczos3 reductions of a 24-megapixel photo to the
// display and thumbnail sizes, a quarter turn and the sharpening of the
// result, each on a 24-bit class-library bitmap as the gallery holds it.
// The last argument of each benchmark picks the engine: 0 the reference, 1
// the fast path on every core, 2 the fast path on one thread, 3 the fast path
// on one thread without AVX2.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/core/imparallel.h"
#include "imaging/model/imstartup.h"
#include "platform/gdi/canvas/graphics.h"

namespace {

std::unique_ptr<TBitmap> Photo(int32_t w, int32_t h) {
  auto v = std::make_unique<TBitmap>();
  v->SetPixelFormat(pf24bit);
  v->SetSize(w, h);
  uint32_t s = 12345;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = v->ScanLine(y);
    for (int32_t x = 0; x < 3 * w; ++x) {
      s = s * 1103515245u + 12345u;
      // A smooth gradient with some noise, like a photo.
      row[x] = static_cast<uint8_t>(((x / 3) + y) / 40 + ((s >> 16) & 15));
    }
  }
  return v;
}

// Selects the engine for one benchmark run.
class TEngine {
 public:
  explicit TEngine(int64_t mode) {
    // New bitmaps live in memory, as in the program, once the model started.
    static const bool started = [] {
      StartupImagingModel();
      return true;
    }();
    (void)started;
    SetFastPathsEnabled(mode != 0);
    SetProcessingThreads(mode >= 2 ? 1 : 0);
    SetSimdLevel(mode == 3 ? 0 : 1);
  }
  ~TEngine() {
    SetFastPathsEnabled(true);
    SetProcessingThreads(0);
    SetSimdLevel(1);
  }
};

void EngineArgs(benchmark::internal::Benchmark* b, std::vector<int64_t> size) {
  for (int64_t mode : {0, 1, 2, 3}) {
    std::vector<int64_t> args = size;
    args.push_back(mode);
    b->Args(args);
  }
}

const TBitmap& Source24MP() {
  static std::unique_ptr<TBitmap> photo = Photo(6000, 4000);
  return *photo;
}

// Times op on a fresh copy of `source` in each iteration; the copying is
// not timed.
template <class Op>
void TimeOnCopies(benchmark::State& state, const TBitmap& source, Op op) {
  for (auto _ : state) {
    state.PauseTiming();
    TBitmap work;
    work.Assign(source);
    state.ResumeTiming();
    TImagingProc proc;
    proc.AttachVclBitmap(&work);
    op(proc);
    benchmark::DoNotOptimize(work.ScanLine(0));
  }
}

void BM_ResampleLanczos3(benchmark::State& state) {
  const TBitmap& source = Source24MP();
  const int32_t tw = static_cast<int32_t>(state.range(0)), th = static_cast<int32_t>(state.range(1));
  TEngine engine(state.range(2));
  TimeOnCopies(state, source, [&](TImagingProc& proc) { proc.Resample(tw, th, rfLanczos3); });
}
BENCHMARK(BM_ResampleLanczos3)
    ->Apply([](benchmark::internal::Benchmark* b) {
      EngineArgs(b, {700, 466});
      EngineArgs(b, {150, 100});
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Rotate90(benchmark::State& state) {
  const TBitmap& source = Source24MP();
  TEngine engine(state.range(0));
  TimeOnCopies(state, source, [&](TImagingProc& proc) { proc.Rotate(90, true, rqStandard, -1); });
}
BENCHMARK(BM_Rotate90)
    ->Apply([](benchmark::internal::Benchmark* b) { EngineArgs(b, {}); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Sharpen(benchmark::State& state) {
  auto source = Photo(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  TEngine engine(state.range(2));
  TimeOnCopies(state, *source, [&](TImagingProc& proc) { proc.Sharpen(5, 4); });
}
BENCHMARK(BM_Sharpen)
    ->Apply([](benchmark::internal::Benchmark* b) {
      EngineArgs(b, {700, 466});
      EngineArgs(b, {150, 100});
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
