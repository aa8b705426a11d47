// bench-link: qrcl_imaging_view qrcl_platform_testing
// Loading a layers file of 20 layers (512 x 384 im24RGB pictures, zlib-
// compressed raw bitmaps) into a view, against inflating and reading the
// same 20 pictures alone. The ratio LayersFile/PicturesAlone is what the
// file's checks, the staging list and the layer bookkeeping cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imlayer.h"
#include "platform/codecs/inflate.h"
#include "platform/testing/session.h"
#include "tests/imaging/view/display/viewlayers_fixture.h"

namespace {

constexpr int32_t kLayers = 20;

struct TFixture {
  std::vector<std::unique_ptr<TIMBitmap>> Pictures;
  TLayersFixture File;
  TFixture() {
    StartLayersIO();
    std::vector<TLayerSpec> specs(kLayers);
    for (int32_t i = 0; i < kLayers; ++i) {
      auto b = std::make_unique<TIMBitmap>();
      b->AllocateImage(512, 384, im24RGB);
      for (int32_t y = 0; y < b->Height(); ++y) {
        uint8_t* row = b->RowPointer(y);
        for (int32_t x = 0; x < 3 * b->Width(); ++x) row[x] = uint8_t((x * 7 + y * 3 + i * 11) ^ (x >> 4));
      }
      specs[size_t(i)].Image = b.get();
      specs[size_t(i)].OffsetX = i;
      Pictures.push_back(std::move(b));
    }
    File = WriteLayersFile(6, -1, specs);
  }
};

TFixture& Fixture() {
  static TFixture f;
  return f;
}

void LayersFile(benchmark::State& state) {
  Session session;
  TFixture& f = Fixture();
  TImagingView view;
  TMemoryStream s;
  LoadBytes(s, f.File.Bytes);
  for (auto _ : state) {
    s.SetPosition(0);
    if (!view.LoadLayersFromStream(s)) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(view.GetLayerCount());
  }
}
BENCHMARK(LayersFile)->Unit(benchmark::kMillisecond);

void PicturesAlone(benchmark::State& state) {
  TFixture& f = Fixture();
  const std::vector<uint8_t>& bytes = f.File.Bytes;
  for (auto _ : state) {
    for (size_t i = 0; i < f.File.ImageAt.size(); ++i) {
      int32_t n = 0;
      std::memcpy(&n, bytes.data() + f.File.ImageAt[i], 4);
      std::vector<uint8_t> raw;
      InflateAll(bytes.data() + f.File.ImageAt[i] + 4, n, raw);
      TIMBitmap b;
      b.LoadRawImage(raw.data(), raw.size(), nullptr);
      benchmark::DoNotOptimize(b.Width());
    }
  }
}
BENCHMARK(PicturesAlone)->Unit(benchmark::kMillisecond);

}  // namespace
