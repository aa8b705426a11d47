// bench-link: qrcl_imaging_view qrcl_platform_testing
// The selection's marching ants. One ants tick (the timer's call: the
// phase moves and the mask outline is drawn again over the view) on a
// 2000 x 2000 mask holding a large ellipse, against drawing the same
// outline once as a plain polyline: the ratio says what the ants cost over
// the least an outline costs. And the single outline pixel of the pixel-by-
// pixel ants: the store through the canvas (clip test, one pixel) and the
// 1 x 1 bitmap painted through the canvas, against a direct pixel store.
#include <benchmark/benchmark.h>

#include <memory>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imagingview_selection_util.h"
#include "imaging/view/display/imlayer.h"
#include "platform/testing/session.h"
#include "platform/ui/timers.h"

namespace {

constexpr int32_t kSide = 2000;

struct Scene {
  Session session;
  std::unique_ptr<TImagingView> view = std::make_unique<TImagingView>();

  Scene() {
    TForm& form = session.hostForm(kSide + 20, kSide + 20);
    view->SetBounds(0, 0, kSide + 4, kSide + 4);
    view->SetParent(&form);
    session.pump();
    view->IMBitmap->AllocateImage(kSide, kSide, im24RGB);
    view->ImageWidth = view->ImageHeight = kSide;
    view->Update();
    session.pump();
    TIMLayer& l = *view->CurrentLayer();
    l.DrawnRect = {view->ImageOffsetX, view->ImageOffsetY, view->ShownWidth, view->ShownHeight,
                   view->VisibleSource.X, view->VisibleSource.Y, view->VisibleSource.Width,
                   view->VisibleSource.Height};
    // An ellipse over most of the mask: its outline is about 5,600 pixels.
    view->SelectionBase = imsbClientArea;
    view->DownPoint = TPoint{kSide / 2, kSide / 2};
    view->ShowSelection(false);  // as the ellipse gesture starts
    view->SelectCircle(kSide / 2 + 950, kSide / 2 + 700, 0);
    view->UpdateSelectionMask();
    view->DelayDisplayCountdown = 0;
  }
};

void BM_AntsTick(benchmark::State& state) {
  Scene scene;
  TImagingView& v = *scene.view;
  const int32_t phase = v.AntsPhase;
  for (auto _ : state) v.SelectionTimerTick(v.SelectionTimer.get());
  state.counters["points"] = static_cast<double>(v.GetSelectionPointCount());
  state.counters["ticks"] = static_cast<double>(v.AntsPhase - phase);
}
BENCHMARK(BM_AntsTick)->Unit(benchmark::kMicrosecond);

void BM_OutlineOnce(benchmark::State& state) {
  Scene scene;
  TImagingView& v = *scene.view;
  TCanvas& c = v.GetCanvas();
  std::vector<TPoint> pts(v.SelectionPolygon().Points.begin(), v.SelectionPolygon().Points.end());
  pts.push_back(pts.front());
  c.Pen.Color = clBlack;
  for (auto _ : state) c.Polyline(pts);
}
BENCHMARK(BM_OutlineOnce)->Unit(benchmark::kMicrosecond);

// One pixel at a time over a 256 x 256 area of a 24-bit bitmap.
struct PixelScene {
  TBitmap target;
  TBitmap pixel;
  std::unique_ptr<TCanvas> canvas;
  PixelScene() {
    target.SetPixelFormat(pf24bit);
    target.SetSize(256, 256);
    pixel.SetPixelFormat(pf24bit);
    pixel.SetSize(1, 1);
    canvas = std::make_unique<TCanvas>(target);
  }
};

void PixelLoop(benchmark::State& state, bool fast) {
  PixelScene s;
  selection_detail::AntsPixelFastPath = fast;
  uint32_t i = 0;
  for (auto _ : state) {
    const int32_t x = i & 255, y = (i >> 8) & 255;
    selection_detail::DrawAntsPixel(*s.canvas, s.pixel, x, y, (i & 8) ? clBlack : clWhite);
    ++i;
  }
  selection_detail::AntsPixelFastPath = true;
  benchmark::DoNotOptimize(s.target.ScanLine(0));
}
void BM_AntsPixelFast(benchmark::State& state) { PixelLoop(state, true); }
void BM_AntsPixelBitmapDraw(benchmark::State& state) { PixelLoop(state, false); }
BENCHMARK(BM_AntsPixelFast);
BENCHMARK(BM_AntsPixelBitmapDraw);

void BM_DirectPixelStore(benchmark::State& state) {
  PixelScene s;
  uint32_t i = 0;
  for (auto _ : state) {
    const int32_t x = i & 255, y = (i >> 8) & 255;
    uint8_t* p = s.target.ScanLine(y) + 3 * x;
    const uint8_t v = (i & 8) ? 0 : 255;
    p[0] = p[1] = p[2] = v;
    benchmark::ClobberMemory();
    ++i;
  }
}
BENCHMARK(BM_DirectPixelStore);

}  // namespace
