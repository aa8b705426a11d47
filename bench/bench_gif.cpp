// bench-link: qrcl_imaging_io gif
// The GIF codec against giflib called directly on the same file: decode of
// one 4,000 x 3,000 frame with a 256-colour global table (ours: GifReadStream
// into a bitmap, by default in im24RGB, also in im8p; giflib: DGifSlurp), both from memory. The file is written
// by giflib once per run. Compare the pair of one run (Decode/GiflibDecode).
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "bench/giflib_memory.h"
#include "imaging/io/gif/gifcodec.h"
#include "imaging/io/gif/giflzw.h"
#include "imaging/io/iodefaults.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/imstartup.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

using giflib_memory::Buffer;
using giflib_memory::Get;
using giflib_memory::Put;

// A photo-like frame in a 6x6x6 colour cube: gradients and a disc, ordered
// dithering between neighbouring levels, a little noise.
const std::vector<uint8_t>& Fixture() {
  static Buffer file;
  if (!file.Data.empty()) return file.Data;
  StartupImagingModel();
  StartupIODefaults();
  GifColorType colors[256] = {};
  for (int i = 0; i < 216; ++i)
    colors[i] = GifColorType{static_cast<GifByteType>(i / 36 * 51), static_cast<GifByteType>(i / 6 % 6 * 51),
                             static_cast<GifByteType>(i % 6 * 51)};
  for (int i = 216; i < 256; ++i) colors[i] = GifColorType{static_cast<GifByteType>((i - 216) * 6), 0, 0};
  int error = 0;
  GifFileType* gif = EGifOpen(&file, Put, &error);
  ColorMapObject* map = GifMakeMapObject(256, colors);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr);
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  std::vector<GifPixelType> line(kWidth);
  uint32_t seed = 12345;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int d = bayer[y & 3][x & 3] * 16 + static_cast<int>(NextRandom(seed) >> 28);  // 0..255 threshold
      const int dx = x - 2000;
      const int dy = y - 1300;
      const int disc = dx * dx + dy * dy < 900 * 900 ? 300 : 0;
      auto level = [d](int v) {  // v in 0..1279 (5 steps of 256) to 0..5
        v = v < 0 ? 0 : (v > 1279 ? 1279 : v);
        return v / 256 + ((v & 255) > d ? 1 : 0);
      };
      const int r = level(x * 1279 / kWidth + disc / 2);
      const int g = level(y * 1279 / kHeight);
      const int b = level(1279 - (x + y) * 1279 / (kWidth + kHeight) + disc);
      line[x] = static_cast<GifPixelType>(r * 36 + g * 6 + b);
    }
    EGifPutLine(gif, line.data(), kWidth);
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return file.Data;
}

// Ours as the library's callers get it by default (im24RGB with the
// transparency mask worked out), and as 8-bit indices like giflib's raster,
// with and without the mask. Each run decodes into a new bitmap; a 36 MB
// im24RGB one is fresh memory from the system every time (past the C
// library's largest heap block), whose first touch can cost more than the
// decoding, so RgbKeptBitmap decodes into one bitmap kept between runs.
struct Way {
  bool Native;
  bool NoMask;
  bool KeepBitmap = false;
};

void Decode(benchmark::State& state, Way way) {
  const std::vector<uint8_t>& data = Fixture();
  TMemoryStream f;
  f.Write(data.data(), static_cast<int64_t>(data.size()));
  TIMBitmap kept;
  kept.FileStorageThreshold = int64_t{1} << 40;
  for (auto _ : state) {
    f.SetPosition(0);
    TIMBitmap fresh;
    fresh.FileStorageThreshold = int64_t{1} << 40;
    TIMBitmap& b = way.KeepBitmap ? kept : fresh;
    TIOParamsVals p;
    p.GifLzwDecompress = GifLzwDecode;
    p.IsNativePixelFormat = way.Native;
    ProgressRecord progress;
    std::unique_ptr<TIMMask> mask;
    int32_t count = 0;
    GifReadStream(f, b, count, p, progress, false, mask, way.NoMask);
    if (b.Width() != kWidth) state.SkipWithError("our reader failed");
    benchmark::DoNotOptimize(b.RowPointer(0));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

void GiflibDecode(benchmark::State& state) {
  Buffer in;
  in.Data = Fixture();
  for (auto _ : state) {
    in.Pos = 0;
    int error = 0;
    GifFileType* gif = DGifOpen(&in, Get, &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->ImageCount != 1) state.SkipWithError("giflib failed");
    if (gif != nullptr) benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    DGifCloseFile(gif, &error);
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

}  // namespace

BENCHMARK_CAPTURE(Decode, Rgb, Way{false, false})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, RgbKeptBitmap, Way{false, false, true})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, Indexed, Way{true, false})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, IndexedNoMask, Way{true, true})->Unit(benchmark::kMillisecond);
BENCHMARK(GiflibDecode)->Unit(benchmark::kMillisecond);
