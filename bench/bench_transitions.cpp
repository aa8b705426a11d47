// bench-link: qrcl_imaging_view
// One tick of the effect table's members on a 1024 x 768 frame against a
// plain full-frame copy of the new picture (what the engine's last frame
// costs at least). A tick must stay under 33 ms for 30 frames per second;
// "fps" is the rate one member alone could reach on one free core (thread
// processor time), "ratio" its time over the copy's. BM_Member runs every member 31..163 at 50 %; the others single out
// the HALFTONE expand (at 1 % and 50 %) and the region members.
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>
#include <memory>

#include "imaging/view/transitions/imtransitiontable.h"
#include "platform/gdi/canvas/graphics.h"

namespace {
constexpr int32_t kW = 1024, kH = 768;

std::unique_ptr<TBitmap> Picture(uint8_t salt) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(kW, kH);
  for (int32_t y = 0; y < kH; ++y) {
    uint8_t* row = b->ScanLine(y);
    for (int32_t x = 0; x < kW; ++x) {
      row[3 * x] = static_cast<uint8_t>((x ^ y) + salt);
      row[3 * x + 1] = static_cast<uint8_t>(x + 3 * y);
      row[3 * x + 2] = static_cast<uint8_t>(7 * x - y + salt);
    }
  }
  return b;
}

// Processor time of this thread: the machine the benchmarks share may be
// busy, and wall time would count the waits for a core.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Seconds(const std::function<void()>& f) {
  const double start = ThreadSeconds();
  f();
  return ThreadSeconds() - start;
}

// A small fixed generator for the scattering members.
TEffectRandom Random() {
  auto state = std::make_shared<uint32_t>(12345u);
  return [state](int32_t n) -> int32_t {
    if (n <= 0) return 0;
    *state = *state * 1103515245u + 12345u;
    return static_cast<int32_t>((*state >> 8) % static_cast<uint32_t>(n));
  };
}

// One tick of `number` at `percent` per iteration, on a frame reset to the
// old picture outside the timing; the copy is timed beside it.
void Tick(benchmark::State& state, int number, int32_t percent) {
  const auto from = Picture(0), to = Picture(101);
  TBitmap frame, plain;
  frame.Assign(*from);
  plain.Assign(*from);
  frame.Canvas().StretchBltMode = HALFTONE;
  const TEffectRandom random = Random();
  const TEffectProc proc = EffectTable[static_cast<size_t>(number - 1)].Proc;
  double tEffect = 0, tCopy = 0;
  for (auto _ : state) {
    state.PauseTiming();
    frame.Assign(*from);
    frame.Canvas().StretchBltMode = HALFTONE;
    tCopy += Seconds([&] { plain.Canvas().Draw(0, 0, *to); });
    state.ResumeTiming();
    tEffect += Seconds([&] { proc(frame.Canvas(), *from, *to, Rect(0, 0, kW, kH), 1, percent, random); });
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ratio"] = tCopy > 0 ? tEffect / tCopy : 0;
  state.counters["ms_copy"] = tCopy * 1e3 / n;
  state.counters["fps"] = tEffect > 0 ? n / tEffect : 0;
  state.SetLabel(std::string(EffectTable[static_cast<size_t>(number - 1)].Name));
}

void BM_FullFrameCopy(benchmark::State& state) {
  const auto to = Picture(101);
  TBitmap frame;
  frame.Assign(*Picture(0));
  for (auto _ : state) frame.Canvas().Draw(0, 0, *to);
}
BENCHMARK(BM_FullFrameCopy)->Unit(benchmark::kMillisecond);

// "Expand from Left": the whole picture squeezed with area averages.
void BM_HalftoneExpand(benchmark::State& state) { Tick(state, 31, static_cast<int32_t>(state.range(0))); }
BENCHMARK(BM_HalftoneExpand)->Arg(1)->Arg(50)->Arg(99)->Unit(benchmark::kMillisecond);

// Region members: bars, shreds, speckles, a sweep, the triangle grid and
// blinds, at 50 %.
void BM_RegionMember(benchmark::State& state) { Tick(state, static_cast<int>(state.range(0)), 50); }
BENCHMARK(BM_RegionMember)->Arg(81)->Arg(91)->Arg(104)->Arg(110)->Arg(137)->Arg(142)->Arg(157)
    ->Unit(benchmark::kMillisecond);

// Every member once, at 50 %.
void BM_Member(benchmark::State& state) { Tick(state, static_cast<int>(state.range(0)), 50); }
BENCHMARK(BM_Member)->DenseRange(31, 163)->Iterations(3)->Unit(benchmark::kMillisecond);
}  // namespace
