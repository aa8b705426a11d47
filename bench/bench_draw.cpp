// bench-link: qrcl_platform
// The aliased drawing paths on a 1024 x 768 canvas: HALFTONE shrinking
// against nearest, an overlapping copy within one bitmap against a plain
// copy between two, and 1,000 ellipses, lines and polygons. Each pair runs
// in one benchmark, alternating, and reports the ratio of their times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <random>
#include <vector>

#include "platform/gdi/canvas/graphics.h"

namespace {
constexpr int32_t kW = 1024, kH = 768;

std::unique_ptr<TBitmap> Picture() {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(kW, kH);
  for (int32_t y = 0; y < kH; ++y) {
    uint8_t* row = b->ScanLine(y);
    for (int32_t x = 0; x < kW; ++x) {
      row[3 * x] = static_cast<uint8_t>(x ^ y);
      row[3 * x + 1] = static_cast<uint8_t>(x + 3 * y);
      row[3 * x + 2] = static_cast<uint8_t>(7 * x - y);
    }
  }
  return b;
}

double Seconds(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `a` and `b` once per iteration; the time counted is a's, and
// "ratio" is a's time over b's.
void Pair(benchmark::State& state, const std::function<void()>& a, const std::function<void()>& b) {
  double ta = 0, tb = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tb += Seconds(b);
    state.ResumeTiming();
    ta += Seconds(a);
  }
  state.counters["ratio"] = tb > 0 ? ta / tb : 0;
  state.counters["ms_other"] = benchmark::Counter(tb * 1e3, benchmark::Counter::kAvgIterations);
}

void BM_HalftoneShrinkVsNearest(benchmark::State& state) {
  const auto src = Picture();
  TBitmap half, nearest;
  for (TBitmap* b : {&half, &nearest}) {
    b->SetPixelFormat(pf24bit);
    b->SetSize(kW / 2, kH / 2);
  }
  half.Canvas().StretchBltMode = HALFTONE;
  nearest.Canvas().StretchBltMode = COLORONCOLOR;
  Pair(
      state, [&] { half.Canvas().CopyFromBitmap(Rect(0, 0, kW / 2, kH / 2), *src, Rect(0, 0, kW, kH)); },
      [&] { nearest.Canvas().CopyFromBitmap(Rect(0, 0, kW / 2, kH / 2), *src, Rect(0, 0, kW, kH)); });
}

// An overlapping copy within one bitmap (a push transition's step)
// against the same copy between two bitmaps; range(0) = 1 scales it by
// 1.25 (the path that reads a snapshot of the source).
void BM_SelfCopyVsPlainCopy(benchmark::State& state) {
  const auto self = Picture();
  const auto other = Picture();
  const auto src = Picture();
  const int32_t grow = state.range(0) ? kW / 4 : 0;
  const TRect dest = Rect(3, 2, kW - 5 + grow, kH - 6), source = Rect(0, 0, kW - 8, kH - 8);
  Pair(
      state, [&] { self->Canvas().CopyRect(dest, self->Canvas(), source); },
      [&] { other->Canvas().CopyRect(dest, src->Canvas(), source); });
}

// 1,000 shapes of each kind at random places; the ratio is against
// filling the same boxes with FillRect.
void Shapes(benchmark::State& state, int kind) {
  const auto canvas = Picture();
  TCanvas& c = canvas->Canvas();
  c.Brush.Color = clYellow;
  c.Pen.Color = clNavy;
  std::mt19937 rng(1);
  std::uniform_int_distribution<int32_t> x(-20, kW + 20), y(-20, kH + 20), size(4, 160);
  struct TShape {
    TRect Box;
    std::vector<TPoint> Points;
  };
  std::vector<TShape> shapes(1000);
  for (TShape& s : shapes) {
    const int32_t l = x(rng), t = y(rng);
    s.Box = Rect(l, t, l + size(rng), t + size(rng));
    for (int i = 0; i < 6; ++i) s.Points.push_back(TPoint{s.Box.Left + size(rng) / 2, s.Box.Top + size(rng) / 2});
  }
  Pair(
      state,
      [&] {
        for (const TShape& s : shapes) {
          if (kind == 0) c.Ellipse(s.Box);
          else if (kind == 1) {
            c.MoveTo(s.Box.Left, s.Box.Top);
            c.LineTo(s.Box.Right, s.Box.Bottom);
          } else c.Polygon(s.Points);
        }
      },
      [&] {
        for (const TShape& s : shapes) c.FillRect(s.Box);
      });
}
void BM_ThousandEllipses(benchmark::State& s) { Shapes(s, 0); }
void BM_ThousandLines(benchmark::State& s) { Shapes(s, 1); }
void BM_ThousandPolygons(benchmark::State& s) { Shapes(s, 2); }
}  // namespace

BENCHMARK(BM_HalftoneShrinkVsNearest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelfCopyVsPlainCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandEllipses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandPolygons)->Unit(benchmark::kMillisecond);
