// bench-link: qrcl_imaging_model
// Repaints: an unscaled 24-bit image (whole-row copies), a zoomed one with
// and without kept caches and row reuse, a palette image, and an alpha layer
// blended over the back buffer.
#include <benchmark/benchmark.h>

#include <limits>
#include <memory>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/render/imblend.h"
#include "imaging/model/render/imrender.h"
#include "imaging/model/imstartup.h"

namespace {

std::unique_ptr<TIMBitmap> Pattern(int32_t w, int32_t h, TIMPixelFormatKind f) {
  auto b = std::make_unique<TIMBitmap>();
  b->FileStorageThreshold = std::numeric_limits<int64_t>::max();
  b->AllocateImage(w, h, f);
  uint32_t v = 1;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = b->RowPointer(y);
    for (int32_t i = 0; i < b->RowLength(); ++i) row[i] = static_cast<uint8_t>((v = v * 1103515245u + 12345u) >> 16);
  }
  return b;
}

struct Started {
  Started() { StartupImagingModel(); }
};

void Repaint(benchmark::State& state, TIMPixelFormatKind format, int32_t srcW, int32_t srcH, bool keepCaches,
             bool reuse, int32_t transparency, uint8_t op) {
  static Started started;
  auto src = Pattern(srcW, srcH, format);
  auto dest = Pattern(1024, 768, im24RGB);
  std::vector<uint8_t*> rows;
  std::vector<int32_t> cols, map;
  for (auto _ : state) {
    src->RenderScaledTo(*dest, rows, cols, map, nullptr, 0, 0, 1024, 768, 0, 0, srcW, srcH, true, reuse,
                        transparency, rfNone, !keepCaches, op);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 1024 * 768 * 3);
}

void BM_Unscaled24(benchmark::State& s) { Repaint(s, im24RGB, 1024, 768, false, false, 255, boCopy); }
void BM_Zoom24(benchmark::State& s) { Repaint(s, im24RGB, 256, 192, false, false, 255, boCopy); }
void BM_Zoom24KeptCachesReuse(benchmark::State& s) { Repaint(s, im24RGB, 256, 192, true, true, 255, boCopy); }
void BM_Reduce24(benchmark::State& s) { Repaint(s, im24RGB, 4096, 3072, true, false, 255, boCopy); }
void BM_Palette(benchmark::State& s) { Repaint(s, im8p, 1024, 768, true, false, 255, boCopy); }
void BM_Transparent24(benchmark::State& s) { Repaint(s, im24RGB, 1024, 768, true, false, 128, boCopy); }
void BM_Multiply24(benchmark::State& s) { Repaint(s, im24RGB, 1024, 768, true, false, 255, boMultiply); }

BENCHMARK(BM_Unscaled24);
BENCHMARK(BM_Zoom24);
BENCHMARK(BM_Zoom24KeptCachesReuse);
BENCHMARK(BM_Reduce24);
BENCHMARK(BM_Palette);
BENCHMARK(BM_Transparent24);
BENCHMARK(BM_Multiply24);

}  // namespace
