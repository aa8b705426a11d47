// bench-link: qrcl_imaging_view
// 1,000 ellipses, lines and polygons on a 1024 x 768 bitmap through the
// viewer's canvas: anti-aliased with translucent colours through the
// run-time drawing module, against the plain canvas it falls back to.
#include <benchmark/benchmark.h>

#include <vector>

#include "imaging/view/canvas/imgdiplus.h"

namespace {
constexpr int32_t kW = 1024, kH = 768;
constexpr int kShapes = 1000;

uint32_t Next(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

enum Shape { kEllipse, kLine, kPolygon };

void Draw(benchmark::State& state, Shape shape, bool antialias) {
  StartupIMGdiPlus();
  LoadGdiPlus();
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(kW, kH);
  for (auto _ : state) {
    TIMCanvas canvas(bitmap.Canvas(), antialias, antialias);
    canvas.Pen().SetWidth(2.5f);
    canvas.Pen().SetAlpha(200);
    canvas.Brush().SetAlpha(128);
    uint32_t seed = 7;
    for (int i = 0; i < kShapes; ++i) {
      const int32_t x = static_cast<int32_t>(Next(seed) % kW), y = static_cast<int32_t>(Next(seed) % kH);
      const int32_t w = static_cast<int32_t>(Next(seed) % 200) + 2, h = static_cast<int32_t>(Next(seed) % 150) + 2;
      canvas.Pen().SetColor(static_cast<TColor>(Next(seed) & 0xFFFFFF));
      switch (shape) {
        case kEllipse:
          canvas.Brush().SetColor(static_cast<TColor>(Next(seed) & 0xFFFFFF));
          canvas.Ellipse(x, y, x + w, y + h);
          break;
        case kLine:
          canvas.DrawLine(x, y, x + w - 100, y + h - 75);
          break;
        case kPolygon: {
          canvas.Brush().SetColor(static_cast<TColor>(Next(seed) & 0xFFFFFF));
          const std::vector<TPoint> points = {{x, y}, {x + w, y + h / 3}, {x + w / 2, y + h}, {x - w / 3, y + h / 2}};
          canvas.Polygon(points);
          break;
        }
      }
    }
    benchmark::DoNotOptimize(bitmap.ScanLine(0));
  }
  state.SetItemsProcessed(state.iterations() * kShapes);
  UnloadGdiPlus();
}

void BM_EllipsesAntialiased(benchmark::State& s) { Draw(s, kEllipse, true); }
void BM_EllipsesPlain(benchmark::State& s) { Draw(s, kEllipse, false); }
void BM_LinesAntialiased(benchmark::State& s) { Draw(s, kLine, true); }
void BM_LinesPlain(benchmark::State& s) { Draw(s, kLine, false); }
void BM_PolygonsAntialiased(benchmark::State& s) { Draw(s, kPolygon, true); }
void BM_PolygonsPlain(benchmark::State& s) { Draw(s, kPolygon, false); }
BENCHMARK(BM_EllipsesAntialiased)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EllipsesPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesAntialiased)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonsAntialiased)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonsPlain)->Unit(benchmark::kMillisecond);
}  // namespace
