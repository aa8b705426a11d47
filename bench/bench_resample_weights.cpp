// bench-link: qrcl_imaging_model
// The contributor lists of the gallery's Lanczos3 passes: camera-size photos
// (4000 x 3000, 6000 x 4000, 4032 x 3024) fitted into the 700 x 550 display
// box and the 150 x 150 thumbnail box, both directions of each. Every
// iteration builds all of them with the long double builder (the reference)
// and with the phase builder, interleaved, and reports both times and their
// ratio (reference / phase: how many times faster the phase builder is).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "imaging/model/transform/imresample_weights.h"

namespace {

struct TPassLengths {
  int32_t Src, Dst;
};

// Both passes of each photo and box (the box fitted as the gallery does).
const TPassLengths kPasses[] = {
    {4000, 700}, {3000, 525}, {4000, 150}, {3000, 112},  // 12 MP, 4:3
    {6000, 700}, {4000, 467}, {6000, 150}, {4000, 100},  // 24 MP, 3:2
    {4032, 700}, {3024, 525}, {4032, 150}, {3024, 112},  // 12.2 MP, 4:3
};

void BM_GalleryLists(benchmark::State& state) {
  const TResampleKernel lanczos3{Lanczos3Filter, 3.0};
  double reference = 0, phase = 0;
  int64_t entries = 0;
  for (auto _ : state) {
    for (const TPassLengths& p : kPasses) {
      auto t0 = std::chrono::steady_clock::now();
      const TContributorLists a = BuildContributorLists(lanczos3, ResampleScale(p.Src, p.Dst), p.Src, p.Dst);
      auto t1 = std::chrono::steady_clock::now();
      const TContributorLists b = BuildContributorListsByPhase(lanczos3, p.Src, p.Dst);
      auto t2 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(a.Weight.data());
      benchmark::DoNotOptimize(b.Weight.data());
      reference += std::chrono::duration<double>(t1 - t0).count();
      phase += std::chrono::duration<double>(t2 - t1).count();
      entries += static_cast<int64_t>(b.Weight.size());
    }
  }
  state.counters["reference_ms"] = benchmark::Counter(reference * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["phase_ms"] = benchmark::Counter(phase * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = phase > 0 ? reference / phase : 0;
  state.counters["entries"] = benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GalleryLists)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
