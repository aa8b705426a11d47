// bench-link: qrcl_imaging_view qrcl_platform_testing
// One transition frame on 1024 x 768: the cross fade (every byte blended)
// and pan and zoom (a moving rectangle of a 2048 x 1536 picture scaled over
// the frame, and the centred cut once it reaches past the picture), each
// against a plain full-frame copy of the same size. A frame that takes more
// than 33 ms cannot keep 30 frames per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/bench_support.h"
#include "imaging/view/transitions/imtransitions.h"
#include "platform/gdi/canvas/blit.h"
#include "platform/testing/session.h"

namespace {

constexpr int32_t kW = 1024;
constexpr int32_t kH = 768;

void Fill(TBitmap& b, uint32_t seed) {
  b.SetPixelFormat(pf24bit);
  b.SetSize(kW, kH);
  for (int32_t r = 0; r < kH; ++r) {
    uint8_t* row = b.ScanLine(r);
    for (int32_t i = 0; i < kW * 3; ++i) row[i] = static_cast<uint8_t>(NextRandom(seed) >> 24);
  }
}

struct TFixture {
  Session session;
  TImagingView view;
  TIMTransitionEffects& e = *view.Transitions;
  std::unique_ptr<TIMBitmap> source = InMemoryBitmap(2 * kW, 2 * kH, im24RGB);
  TFixture() {
    Fill(*e.FromBitmap, 1);
    Fill(*e.ToBitmap, 2);
    e.FrameBitmap->SetPixelFormat(pf24bit);
    e.FrameBitmap->SetSize(kW, kH);
    e.Width = kW;
    e.Height = kH;
    e.FillRowTables();
    e.PanZoomSource = source.get();
  }
};

void BM_FullFrameCopy(benchmark::State& state) {
  TFixture f;
  for (auto _ : state) {
    BitBlt(f.e.FrameBitmap->Canvas().Handle(), 0, 0, kW, kH, f.e.ToBitmap->Canvas().Handle(), 0, 0, SRCCOPY);
    benchmark::DoNotOptimize(f.e.FrameRows[0][0]);
  }
}
BENCHMARK(BM_FullFrameCopy)->Unit(benchmark::kMillisecond);

// One frame per iteration, the step walking through 1..1023.
void RunTicks(benchmark::State& state, TFixture& f) {
  int32_t s = 1;
  for (auto _ : state) {
    f.e.Step = s;
    f.e.DrawFrame();
    s = s % 1023 + 1;
    benchmark::DoNotOptimize(f.e.FrameRows[0][0]);
  }
}

void BM_CrossFadeTick(benchmark::State& state) {
  TFixture f;
  f.e.Effect = 1;
  RunTicks(state, f);
}
BENCHMARK(BM_CrossFadeTick)->Unit(benchmark::kMillisecond);

// Arg 0: the rectangle stays inside the picture (stretched over the frame);
// arg 1: it reaches left of the picture (background, then the centred cut).
void BM_PanZoomTick(benchmark::State& state) {
  TFixture f;
  f.e.Effect = kPanZoomEffect;
  if (state.range(0) == 0) {
    f.e.PanZoomStart = TRect{0, 0, 2 * kW, 2 * kH};
    f.e.PanZoomEnd = TRect{kW / 2, kH / 2, kW / 2 + kW, kH / 2 + kH};
  } else {
    f.e.PanZoomStart = TRect{-kW / 2, 0, kW, kH};
    f.e.PanZoomEnd = TRect{-kW / 2 + 100, 100, kW + 100, kH + 100};
  }
  RunTicks(state, f);
}
BENCHMARK(BM_PanZoomTick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
