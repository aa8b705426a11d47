// bench-link: qrcl_imaging_model
// Row access and whole-image copies of TIMBitmap in memory and in a
// temporary file: the cost every codec and processing loop pays per row.
#include <benchmark/benchmark.h>

#include <cstring>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/imstartup.h"

namespace {
constexpr int32_t kWidth = 2048;
constexpr int32_t kHeight = 1024;

std::unique_ptr<TIMBitmap> MakeImage(TIMStorageLocation location) {
  StartupImagingModel();
  auto b = std::make_unique<TIMBitmap>();
  // The threshold puts the pixels where the benchmark asks for them.
  b->FileStorageThreshold = location == imTempFile ? 0 : int64_t{1} << 40;
  b->SetLocation(location);
  b->AllocateImage(kWidth, kHeight, im24RGB);
  b->FillWithValue(0x00336699);
  return b;
}

void SetBytes(benchmark::State& state, TIMBitmap& b) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * b.RowLength() * b.Height());
}

void BM_RowRead(benchmark::State& state) {
  auto b = MakeImage(static_cast<TIMStorageLocation>(state.range(0)));
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int32_t y = 0; y < b->Height(); ++y) {
      const uint8_t* row = b->RowPointer(y);
      sum += row[0] + row[b->RowLength() - 1];
    }
    benchmark::DoNotOptimize(sum);
  }
  SetBytes(state, *b);
}
BENCHMARK(BM_RowRead)->Arg(imInMemory)->Arg(imTempFile)->ArgName("location");

void BM_RowWrite(benchmark::State& state) {
  auto b = MakeImage(static_cast<TIMStorageLocation>(state.range(0)));
  for (auto _ : state) {
    for (int32_t y = 0; y < b->Height(); ++y) std::memset(b->RowPointer(y), y & 0xFF, static_cast<size_t>(b->RowLength()));
    benchmark::ClobberMemory();
  }
  SetBytes(state, *b);
}
BENCHMARK(BM_RowWrite)->Arg(imInMemory)->Arg(imTempFile)->ArgName("location");

void BM_PixelRead(benchmark::State& state) {
  auto b = MakeImage(imInMemory);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int32_t y = 0; y < b->Height(); y += 8)
      for (int32_t x = 0; x < b->Width(); ++x) sum += b->GetPixel24(x, y).Green;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PixelRead);

void BM_AssignFrom(benchmark::State& state) {
  auto source = MakeImage(static_cast<TIMStorageLocation>(state.range(0)));
  auto target = MakeImage(static_cast<TIMStorageLocation>(state.range(1)));
  for (auto _ : state) {
    target->AssignFrom(*source);
    benchmark::ClobberMemory();
  }
  SetBytes(state, *source);
}
BENCHMARK(BM_AssignFrom)
    ->Args({imInMemory, imInMemory})
    ->Args({imInMemory, imTempFile})
    ->Args({imTempFile, imInMemory})
    ->Args({imTempFile, imTempFile})
    ->ArgNames({"from", "to"});
}  // namespace
