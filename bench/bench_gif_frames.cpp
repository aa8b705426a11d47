// bench-link: qrcl_imaging_io gif
// Animated GIFs of 100, 1,000 and 4,000 frames of 64 x 64 moving over a
// 128 x 128 screen (every disposal in turn, a third of them transparent):
// the last frame composed as the library's callers get it (ReadGifComposed
// from memory, nothing kept), every frame in turn as a viewer steps through
// them (one file, a cache kept between the reads), and giflib decoding
// every frame of the same file (DGifSlurp, no composition) as the
// reference of the run. Compare each of ours with GiflibAllFrames of the
// same frame count: a cost that grows with the square of the frames shows
// as a ratio that grows with them.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/giflib_memory.h"
#include "imaging/io/gif/gifcompose.h"
#include "imaging/io/gif/giflzw.h"
#include "imaging/io/iodefaults.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/imstartup.h"

namespace {

constexpr int kSide = 64;
constexpr int kScreen = 128;

using giflib_memory::Buffer;
using giflib_memory::Get;
using giflib_memory::Put;

// The animation of `frames` frames, written by giflib once per run.
const std::vector<uint8_t>& Fixture(int frames) {
  static std::map<int, Buffer> files;
  Buffer& file = files[frames];
  if (!file.Data.empty()) return file.Data;
  StartupImagingModel();
  StartupIODefaults();
  GifColorType colors[16] = {};
  for (int i = 0; i < 16; ++i)
    colors[i] = GifColorType{static_cast<GifByteType>(i * 17), static_cast<GifByteType>(255 - i * 17),
                             static_cast<GifByteType>(i * 40 % 256)};
  int error = 0;
  GifFileType* gif = EGifOpen(&file, Put, &error);
  ColorMapObject* map = GifMakeMapObject(16, colors);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, kScreen, kScreen, 4, 0, map);
  uint32_t seed = 777;
  std::vector<GifPixelType> line(kSide);
  for (int i = 0; i < frames; ++i) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = i % 4;
    gcb.DelayTime = 4;
    gcb.TransparentColor = i % 3 == 1 ? 15 : NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    EGifPutImageDesc(gif, (i * 7) % (kScreen - kSide), (i * 11) % (kScreen - kSide), kSide, kSide, false, nullptr);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x)
        line[x] = static_cast<GifPixelType>(((x / 8 + y / 8 + i) & 15) ^ (NextRandom(seed) >> 31));
      EGifPutLine(gif, line.data(), kSide);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return file.Data;
}

void LastFrame(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const std::vector<uint8_t>& data = Fixture(frames);
  TMemoryStream f;
  f.Write(data.data(), static_cast<int64_t>(data.size()));
  for (auto _ : state) {
    f.SetPosition(0);
    TIMBitmap b;
    b.FileStorageThreshold = int64_t{1} << 40;
    TIOParamsVals p;
    p.GifLzwDecompress = GifLzwDecode;
    p.GifImageIndex = frames - 1;
    ProgressRecord progress;
    if (ReadGifComposed(f, b, p, progress, false) != frames || b.Width() != kScreen)
      state.SkipWithError("our reader failed");
    benchmark::DoNotOptimize(b.RowPointer(0));
  }
  state.SetItemsProcessed(state.iterations() * frames);
}

void EveryFrameInTurn(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  const std::vector<uint8_t>& data = Fixture(frames);
  char name[] = "/tmp/qrcl-bench-gif-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0 || write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
    state.SkipWithError("no temporary file");
    return;
  }
  close(fd);
  for (auto _ : state) {
    TGifComposeCache cache;
    for (int i = 0; i < frames; ++i) {
      TFileStream f(name, fmOpenRead);
      TIMBitmap b;
      b.FileStorageThreshold = int64_t{1} << 40;
      TIOParamsVals p;
      p.GifLzwDecompress = GifLzwDecode;
      p.GifImageIndex = i;
      ProgressRecord progress;
      if (ReadGifComposed(f, b, p, progress, false, &cache) != frames) state.SkipWithError("our reader failed");
      benchmark::DoNotOptimize(b.RowPointer(0));
    }
  }
  std::remove(name);
  state.SetItemsProcessed(state.iterations() * frames);
}

void GiflibAllFrames(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  Buffer in;
  in.Data = Fixture(frames);
  for (auto _ : state) {
    in.Pos = 0;
    int error = 0;
    GifFileType* gif = DGifOpen(&in, Get, &error);
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->ImageCount != frames) state.SkipWithError("giflib failed");
    if (gif != nullptr) benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    DGifCloseFile(gif, &error);
  }
  state.SetItemsProcessed(state.iterations() * frames);
}

}  // namespace

BENCHMARK(LastFrame)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(EveryFrameInTurn)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(GiflibAllFrames)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
