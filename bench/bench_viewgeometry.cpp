// bench-link: qrcl_imaging_view qrcl_platform_testing
// The display control's geometry on a 6000 x 4000 image in a 1000 x 700
// view at zooms 12, 100 and 800: a full rebuild of the zoom tables plus one
// scroll step (the origin moves, the visible source and the table starts
// follow), against a plain row copy of the visible source area, the least a
// repaint of that area costs. The ratio of the two says how much of a
// repaint the geometry takes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imagingview.h"
#include "platform/testing/session.h"

namespace {

constexpr int32_t kImageWidth = 6000;
constexpr int32_t kImageHeight = 4000;

struct Scene {
  Session session;
  std::unique_ptr<TImagingView> view = std::make_unique<TImagingView>();

  explicit Scene(double zoom) {
    TForm& form = session.hostForm(1100, 800);
    view->SetBounds(0, 0, 1000, 700);
    view->SetParent(&form);
    session.pump();
    view->IMBitmap->AllocateImage(kImageWidth, kImageHeight, im24RGB);
    view->ImageWidth = kImageWidth;
    view->ImageHeight = kImageHeight;
    view->Update();
    view->SetZoom(zoom);
    session.pump();
    int32_t maxY = 0;
    view->GetMaxViewXY(maxX, maxY);
  }

  // One scroll step, back and forth by a column, without painting: the
  // origin moves, the visible source and the tables' starts follow.
  void ScrollStep() {
    TImagingView& v = *view;
    if (maxX > 0) {
      v.ViewX = v.ViewX + step > maxX || v.ViewX + step < 0 ? v.ViewX - step : v.ViewX + step;
      step = -step;
    }
    v.UpdateVisibleSourceRect();
    v.UpdateZoomMaps();
    benchmark::DoNotOptimize(v.ScreenToImageX(v.GetClientAreaWidth() / 2));
  }

  int32_t maxX = 0;
  int32_t step = 1;
};

double ZoomArg(const benchmark::State& state) { return static_cast<double>(state.range(0)); }

void BM_ZoomMapsAndScroll(benchmark::State& state) {
  Scene scene(ZoomArg(state));
  TImagingView& v = *scene.view;
  for (auto _ : state) {
    // Forget the tables so that they are built again for the same layout.
    v.ZoomMaps->BuiltForZoomX = -1;
    v.ZoomMaps->BuiltForZoomY = -1;
    v.UpdateZoomMaps();
    scene.ScrollStep();
  }
  state.counters["tableEntries"] = static_cast<double>(v.ZoomMaps->ScreenToImageX.size() +
                                                       v.ZoomMaps->ScreenToImageY.size() +
                                                       v.ZoomMaps->ImageToScreenX.size() +
                                                       v.ZoomMaps->ImageToScreenY.size());
}
BENCHMARK(BM_ZoomMapsAndScroll)->Arg(12)->Arg(100)->Arg(800)->Unit(benchmark::kMicrosecond);

// The scroll step alone: the tables stay, only their starts move.
void BM_Scroll(benchmark::State& state) {
  Scene scene(ZoomArg(state));
  for (auto _ : state) scene.ScrollStep();
}
BENCHMARK(BM_Scroll)->Arg(12)->Arg(100)->Arg(800)->Unit(benchmark::kMicrosecond);

// The visible source rows copied as they are: 3 bytes a pixel.
void BM_VisibleRowCopy(benchmark::State& state) {
  Scene scene(ZoomArg(state));
  TImagingView& v = *scene.view;
  const TIMVisibleSource s = v.VisibleSource;
  const size_t rowBytes = static_cast<size_t>(s.Width) * 3;
  std::vector<uint8_t> source(static_cast<size_t>(kImageWidth) * 3 * s.Height, 0x5A);
  std::vector<uint8_t> dest(rowBytes * s.Height);
  for (auto _ : state) {
    for (int32_t y = 0; y < s.Height; ++y)
      std::memcpy(dest.data() + rowBytes * y, source.data() + static_cast<size_t>(kImageWidth) * 3 * y + s.X * 3,
                  rowBytes);
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  state.counters["sourcePixels"] = static_cast<double>(s.Width) * s.Height;
}
BENCHMARK(BM_VisibleRowCopy)->Arg(12)->Arg(100)->Arg(800)->Unit(benchmark::kMicrosecond);

}  // namespace
