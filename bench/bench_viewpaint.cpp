// bench-link: qrcl_imaging_view qrcl_platform_testing
// Painting the display control: a full paint of a 1920 x 1080 client (the
// three layers composed into the back buffer over the background, then the
// copy to the window) at zooms 37, 100 and 400, against a plain row copy of
// a buffer of the same size, the least any repaint costs. Also the
// flattening of a 100 x 100 base with a 50 x 50 layer at (80, 80) into a
// 130 x 130 bitmap, against a plain copy of that many pixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/imstartup.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"
#include "platform/testing/session.h"

namespace {

constexpr int32_t kClientWidth = 1920;
constexpr int32_t kClientHeight = 1080;

void Noise(TIMBitmap& b, uint32_t seed) {
  for (int32_t y = 0; y < b.Height(); ++y) {
    uint8_t* row = b.RowPointer(y);
    for (int32_t i = 0; i < 3 * b.Width(); ++i) row[i] = static_cast<uint8_t>(NextRandom(seed) >> 24);
  }
}

// The view without a border filling a host form of w x h.
void Host(Session& session, TImagingView& view, int32_t w, int32_t h) {
  TForm& form = session.hostForm(w, h);
  view.SetBorderStyle(bsNone);
  view.SetBounds(0, 0, w, h);
  view.SetParent(&form);
  session.pump();
}

struct Scene {
  Session session;
  std::unique_ptr<TImagingView> view = std::make_unique<TImagingView>();

  explicit Scene(double zoom) {
    Host(session, *view, kClientWidth, kClientHeight);
    // The base picture, a layer with a soft alpha edge and a half-opaque one.
    // The base stays in the view's class-library bitmap; the layers are
    // kept in memory whatever their size.
    view->IMBitmap->AllocateImage(3000, 2000, im24RGB);
    Noise(*view->IMBitmap, 1);
    TIMLayer& glass = AddLayer(800, 600, 300, 200, 2);
    TIMBitmap* alpha = glass.Bitmap->GetAlphaBitmap();
    for (int32_t y = 0; y < alpha->Height(); ++y)
      for (int32_t x = 0; x < alpha->Width(); ++x) alpha->RowPointer(y)[x] = static_cast<uint8_t>((x + y) & 0xFF);
    alpha->AllSet = false;
    TIMLayer& veil = AddLayer(400, 300, 1200, 700, 3);
    veil.Opacity = 180;
    view->SetCurrentLayer(0);
    view->Update();
    view->SetZoom(zoom);
    session.pump();
  }
  TIMLayer& AddLayer(int32_t w, int32_t h, int32_t x, int32_t y, uint32_t seed) {
    TIMLayer& l = *view->Layers[size_t(view->AddLayer())];
    l.Bitmap->AllocateImage(w, h, im24RGB);
    l.Bitmap->FileStorageThreshold = int64_t{1} << 40;
    l.Bitmap->SetLocation(imInMemory);
    Noise(*l.Bitmap, seed);
    l.OffsetX = x;
    l.OffsetY = y;
    return l;
  }
};

void FullPaint(benchmark::State& state) {
  Scene scene(static_cast<double>(state.range(0)));
  TImagingView& v = *scene.view;
  for (auto _ : state) {
    v.BackBufferDirty = true;
    v.FullRepaint = true;
    v.Paint();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kClientWidth} * kClientHeight);
}
BENCHMARK(FullPaint)->Arg(37)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// A 24-megapixel photo fitted into an 800 x 600 window, composed without a
// filter (every shown pixel one source pixel) and with the filters a host
// may choose for a shrunk picture: what smoothing costs a repaint.
void FittedPhotoPaint(benchmark::State& state) {
  // Storage in memory as a started program has it.
  static const bool started = (StartupImagingModel(), true);
  benchmark::DoNotOptimize(started);
  Session session;
  TImagingView view;
  Host(session, view, 800, 600);
  view.IMBitmap->AllocateImage(6000, 4000, im24RGB);
  Noise(*view.IMBitmap, 6);
  view.Update();
  view.SetZoomFilter(static_cast<TResampleFilter>(state.range(0)));
  view.ZoomToFit();
  session.pump();
  for (auto _ : state) {
    view.BackBufferDirty = true;
    view.FullRepaint = true;
    view.Paint();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 800 * 533);
}
BENCHMARK(FittedPhotoPaint)->Arg(rfNone)->Arg(rfTriangle)->Arg(rfLanczos3)->Unit(benchmark::kMillisecond);

// A row copy of a buffer of the client's size: what the copy to the window
// costs at least.
void PlainBufferCopy(benchmark::State& state) {
  auto from = InMemoryBitmap(kClientWidth, kClientHeight, im24RGB);
  auto to = InMemoryBitmap(kClientWidth, kClientHeight, im24RGB);
  const size_t bytes = size_t(kClientWidth) * 3;
  for (auto _ : state) {
    for (int32_t y = 0; y < kClientHeight; ++y) std::memcpy(to->RowPointer(y), from->RowPointer(y), bytes);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kClientWidth} * kClientHeight);
}
BENCHMARK(PlainBufferCopy)->Unit(benchmark::kMillisecond);

void FlattenLayers(benchmark::State& state) {
  Session session;
  TImagingView view;
  view.IMBitmap->AllocateImage(100, 100, im24RGB);
  Noise(*view.IMBitmap, 4);
  TIMLayer& l = *view.Layers[size_t(view.AddLayer())];
  l.Bitmap->AllocateImage(50, 50, im24RGB);
  Noise(*l.Bitmap, 5);
  l.OffsetX = l.OffsetY = 80;
  TIMBitmap flat;
  flat.FileStorageThreshold = int64_t{1} << 40;
  flat.SetLocation(imInMemory);
  for (auto _ : state) {
    view.RenderLayersToBitmap(flat);
    benchmark::DoNotOptimize(flat.RowPointer(0));
  }
  state.SetItemsProcessed(state.iterations() * 130 * 130);
}
BENCHMARK(FlattenLayers)->Unit(benchmark::kMicrosecond);

void PlainCopy130(benchmark::State& state) {
  auto from = InMemoryBitmap(130, 130, im24RGB);
  auto to = InMemoryBitmap(130, 130, im24RGB);
  for (auto _ : state) {
    for (int32_t y = 0; y < 130; ++y) std::memcpy(to->RowPointer(y), from->RowPointer(y), 130 * 3);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 130 * 130);
}
BENCHMARK(PlainCopy130)->Unit(benchmark::kMicrosecond);

}  // namespace
