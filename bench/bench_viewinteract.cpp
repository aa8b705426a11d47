// bench-link: qrcl_imaging_view qrcl_platform_testing
// A layer dragged with the mouse over a 4000 x 3000 image at zoom 25 in a
// 1000 x 760 view: one mouse move of the drag (the handler moves the layer,
// lays the view out, and the repaint it asks for composes the picture)
// against one plain repaint of the same view. The ratio says what the drag
// adds to the repaint it cannot avoid.
#include <benchmark/benchmark.h>

#include <memory>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"

namespace {

constexpr int32_t kImageWidth = 4000;
constexpr int32_t kImageHeight = 3000;

struct Scene {
  Session session;
  Driver driver{session};
  std::unique_ptr<TImagingView> view;
  int32_t layer = 0;

  Scene() {
    TForm& form = session.hostForm(1100, 860);
    view = std::make_unique<TImagingView>(&form);
    view->SetBounds(0, 0, 1004, 764);
    view->SetParent(&form);
    session.pump();
    view->IMBitmap->AllocateImage(kImageWidth, kImageHeight, im24RGB);
    view->IMBitmap->FillWithValue(0x406080);
    view->ImageWidth = kImageWidth;
    view->ImageHeight = kImageHeight;
    view->Update();
    view->SetZoom(25);
    // A 1200 x 800 picture at (800, 600) of the image.
    layer = view->AddLayer();
    TIMLayer& l = *view->Layers[size_t(layer)];
    l.Bitmap->AllocateImage(1200, 800, im24RGB);
    l.Bitmap->FillWithValue(0xC0A080);
    l.OffsetX = 800;
    l.OffsetY = 600;
    view->SetMouseInteract(TIMMouseInteract{miMoveLayers});
    view->Invalidate();
    session.pump();
  }
  TPoint LayerMiddle() {
    const TRect& r = view->Layers[size_t(layer)]->ClientRect;
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
};

// Back and forth by four client pixels (16 image pixels at zoom 25).
void BM_LayerDragMouseMove(benchmark::State& state) {
  Scene scene;
  const TPoint start = scene.LayerMiddle();
  scene.driver.mouseDown(*scene.view, start.X, start.Y);
  if (scene.view->MovingLayer != scene.layer) {
    state.SkipWithError("the press did not pick the layer");
    return;
  }
  int32_t dx = 4;
  TPoint at = start;
  for (auto _ : state) {
    at.X += dx;
    dx = -dx;
    scene.driver.mouseMove(*scene.view, at.X, at.Y);
  }
  scene.driver.mouseUp(*scene.view, at.X, at.Y);
  benchmark::DoNotOptimize(scene.view->Layers[size_t(scene.layer)]->OffsetX);
}
BENCHMARK(BM_LayerDragMouseMove)->Unit(benchmark::kMillisecond);

void BM_PlainRepaint(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.view->InvalidateArea(scene.view->ClientRect());
    scene.session.pump();
  }
  benchmark::DoNotOptimize(scene.view->BackBuffer.get());
}
BENCHMARK(BM_PlainRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
