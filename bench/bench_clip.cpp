// bench-link: qrcl_platform
// A 1024 x 768 blit clipped by a region of a few hundred pieces against the
// same blit unclipped and clipped by one rectangle.
#include <benchmark/benchmark.h>

#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/regions.h"

namespace {
constexpr int32_t kW = 1024, kH = 768;

TBitmap& Source() {
  static TBitmap* b = [] {
    auto* s = new TBitmap;
    s->SetPixelFormat(pf24bit);
    s->SetSize(kW, kH);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) s->ScanLine(y)[3 * x] = static_cast<uint8_t>(x ^ y);
    return s;
  }();
  return *b;
}

// A grid of 20 x 15 squares with gaps between: 300 pieces in 15 bands.
TPixelRegion Pieces() {
  TPixelRegion r;
  for (int32_t j = 0; j < 15; ++j)
    for (int32_t i = 0; i < 20; ++i)
      r = *TPixelRegion::Combine(r, TPixelRegion::FromRect(Rect(i * 51 + 4, j * 51 + 4, i * 51 + 47, j * 51 + 47)), RGN_OR);
  return r;
}

void Blit(benchmark::State& state, int mode) {
  TBitmap dest;
  dest.SetPixelFormat(pf24bit);
  dest.SetSize(kW, kH);
  const TPixelRegion region = mode == 2 ? Pieces() : TPixelRegion::FromRect(Rect(3, 3, kW - 3, kH - 3));
  if (mode != 0) dest.Canvas().SetClipRegion(&region);
  state.counters["pieces"] = static_cast<double>(region.Rects().size());
  for (auto _ : state) {
    dest.Canvas().Draw(0, 0, Source());
    benchmark::DoNotOptimize(dest.ScanLine(0));
  }
  state.SetItemsProcessed(state.iterations() * kW * kH);
}

void BM_BlitUnclipped(benchmark::State& s) { Blit(s, 0); }
void BM_BlitOneRect(benchmark::State& s) { Blit(s, 1); }
void BM_BlitRegionPieces(benchmark::State& s) { Blit(s, 2); }
void BM_BlitRegionPiecesScaled(benchmark::State& state) {
  TBitmap dest;
  dest.SetPixelFormat(pf24bit);
  dest.SetSize(kW, kH);
  const TPixelRegion region = Pieces();
  dest.Canvas().SetClipRegion(&region);
  for (auto _ : state) {
    dest.Canvas().StretchDraw(Rect(kW, 0, 0, kH), Source());  // mirrored: the per-pixel path
    benchmark::DoNotOptimize(dest.ScanLine(0));
  }
}
void BM_BlitUnclippedScaled(benchmark::State& state) {
  TBitmap dest;
  dest.SetPixelFormat(pf24bit);
  dest.SetSize(kW, kH);
  for (auto _ : state) {
    dest.Canvas().StretchDraw(Rect(kW, 0, 0, kH), Source());
    benchmark::DoNotOptimize(dest.ScanLine(0));
  }
}
}  // namespace

BENCHMARK(BM_BlitUnclipped);
BENCHMARK(BM_BlitOneRect);
BENCHMARK(BM_BlitRegionPieces);
BENCHMARK(BM_BlitUnclippedScaled);
BENCHMARK(BM_BlitRegionPiecesScaled);
