// bench-link: qrcl_imaging_model
// Colour conversion of a 24-megapixel (6000 x 4000) 24-bit photograph-like
// image: to 8-bit gray, to an 8-bit palette (quantized, and the processing
// component's reduction), to one bit by the ordered dither, to CMYK, and the
// codec row converter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "imaging/model/proc/imagingproc.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/colour/imcolorrows.h"
#include "imaging/model/colour/immono.h"
#include "imaging/model/imstartup.h"

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;

// Smooth gradients with some texture: many distinct colours, as a photograph has.
const TIMBitmap& Source() {
  static std::unique_ptr<TIMBitmap> image = [] {
    StartupImagingModel();
    auto b = std::make_unique<TIMBitmap>();
    b->FileStorageThreshold = int64_t{1} << 40;  // keep it in memory
    b->AllocateImage(kWidth, kHeight, im24RGB);
    for (int32_t y = 0; y < kHeight; ++y) {
      uint8_t* p = b->RowPointer(y);
      for (int32_t x = 0; x < kWidth; ++x, p += 3) {
        p[0] = static_cast<uint8_t>(x * 255 / kWidth);
        p[1] = static_cast<uint8_t>(y * 255 / kHeight);
        p[2] = static_cast<uint8_t>(128 + 100 * std::sin((x + y) * 0.01) + (x * 7 + y * 13) % 16);
      }
    }
    return b;
  }();
  return *image;
}

std::unique_ptr<TIMBitmap> FreshCopy() {
  auto b = std::make_unique<TIMBitmap>();
  b->FileStorageThreshold = int64_t{1} << 40;
  b->AssignFrom(const_cast<TIMBitmap&>(Source()));
  return b;
}

template <typename Work>
void RunOnCopies(benchmark::State& state, Work work) {
  for (auto _ : state) {
    state.PauseTiming();
    auto b = FreshCopy();
    state.ResumeTiming();
    work(*b);
    benchmark::DoNotOptimize(b->RowPointer(0));
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

void BM_ToGray8(benchmark::State& state) {
  RunOnCopies(state, [](TIMBitmap& b) { b.ChangePixelFormat(im8g); });
}
BENCHMARK(BM_ToGray8)->Unit(benchmark::kMillisecond);

void BM_ConvertToGray24(benchmark::State& state) {
  RunOnCopies(state, [](TIMBitmap& b) {
    TImagingProc proc;
    proc.AttachIMBitmap(&b);
    proc.ConvertToGray();
  });
}
BENCHMARK(BM_ConvertToGray24)->Unit(benchmark::kMillisecond);

void BM_ToPalette8(benchmark::State& state) {
  RunOnCopies(state, [](TIMBitmap& b) { b.ChangePixelFormat(im8p); });
}
BENCHMARK(BM_ToPalette8)->Unit(benchmark::kMillisecond);

void BM_ConvertTo256Colours(benchmark::State& state) {
  RunOnCopies(state, [](TIMBitmap& b) {
    TImagingProc proc;
    proc.AttachIMBitmap(&b);
    proc.ConvertTo(256, 0);
  });
}
BENCHMARK(BM_ConvertTo256Colours)->Unit(benchmark::kMillisecond);

void BM_OrderedDitherToMono(benchmark::State& state) {
  RunOnCopies(state, [](TIMBitmap& b) {
    ProgressRecord progress;
    OrderedDitherToMono(b, progress);
  });
}
BENCHMARK(BM_OrderedDitherToMono)->Unit(benchmark::kMillisecond);

void BM_ToCmyk(benchmark::State& state) {
  RunOnCopies(state, [](TIMBitmap& b) { b.ChangePixelFormat(imCMYK); });
}
BENCHMARK(BM_ToCmyk)->Unit(benchmark::kMillisecond);

void BM_RowsBgrToCmyk(benchmark::State& state) {
  const TIMBitmap& src = Source();
  std::vector<uint8_t> out(static_cast<size_t>(kWidth) * 4);
  for (auto _ : state) {
    for (int32_t y = 0; y < kHeight; ++y) {
      ConvertCmykRows(const_cast<TIMBitmap&>(src).RowPointer(y), crfBGR, out.data(), crfCMYKStored, kWidth,
                      nullptr);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_RowsBgrToCmyk)->Unit(benchmark::kMillisecond);

}  // namespace
