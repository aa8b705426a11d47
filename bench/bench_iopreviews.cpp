// bench-link: qrcl_imaging_startup qrcl_platform_testing
// The parameters dialog's preview on a 3000 x 2000 picture against writing
// the same file directly with the same parameters: JPEG (one slider move
// with Lock Preview: write, then decode into the result view) and TIFF
// with LZW (write, then the result view's copy). Compare the pairs of one
// run (Preview/Direct).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>

#include "imaging/dialogs/iopreviews.h"
#include "imaging/io/common/imstreams.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/startup/imaging_startup.h"
#include "imaging/view/display/imagingview.h"
#include "platform/testing/session.h"

namespace {

constexpr int32_t kWidth = 3000;
constexpr int32_t kHeight = 2000;

// The library as a program starts it (the dialog installed by it).
void Start() {
  static const bool started = [] {
    StartupImaging();
    return true;
  }();
  (void)started;
}

void Paint(TIMBitmap& bitmap) {
  bitmap.AllocateImage(kWidth, kHeight, im24RGB);
  uint32_t seed = 12345;
  for (int32_t y = 0; y < kHeight; ++y) {
    uint8_t* row = bitmap.RowPointer(y);
    for (int32_t x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      row[3 * x + 0] = static_cast<uint8_t>(x / 12 + (seed >> 29));
      row[3 * x + 1] = static_cast<uint8_t>(y / 8 + (seed >> 28));
      row[3 * x + 2] = static_cast<uint8_t>((x + y) / 20);
    }
  }
}

// Runs `body` inside the open dialog on the kind's full page.
void InDialog(int32_t kind, const std::function<void(TfIOPreviews&)>& body) {
  Start();
  Session session;
  TImagingIO io;
  Paint(*io.WorkBitmap());
  io.SimplifiedParamsDialogs = false;
  io.PreviewsParams.insert(ioppDefaultLockPreview);
  io.Parameters().FileKind = kind;
  io.Parameters().TiffCompression = 5;
  TModalHandlerScope scope([&](TCustomForm& form) {
    session.pump();
    body(dynamic_cast<TfIOPreviews&>(form));
  });
  io.ShowPreviewsDialog(TIOPreviewPages{iopgFileType});
}

void BM_PreviewJpegSliderMove(benchmark::State& state) {
  InDialog(ioJPEG, [&](TfIOPreviews& d) {
    int32_t quality = 80;
    for (auto _ : state) {
      quality = quality == 80 ? 79 : 80;
      d.JpegQualitySlider->SetPosition(quality);
    }
  });
}
BENCHMARK(BM_PreviewJpegSliderMove)->Unit(benchmark::kMillisecond);

void BM_DirectJpegWrite(benchmark::State& state) {
  Start();
  TImagingIO io;
  Paint(*io.WorkBitmap());
  io.Parameters().JpegQuality = 80;
  for (auto _ : state) {
    TMemoryStream out;
    io.SaveJpegToStream(out);
    benchmark::DoNotOptimize(out.GetSize());
  }
}
BENCHMARK(BM_DirectJpegWrite)->Unit(benchmark::kMillisecond);

void BM_PreviewTiffLzw(benchmark::State& state) {
  InDialog(ioTIFF, [&](TfIOPreviews& d) {
    for (auto _ : state) d.ComputePreview();
  });
}
BENCHMARK(BM_PreviewTiffLzw)->Unit(benchmark::kMillisecond);

void BM_DirectTiffLzwWrite(benchmark::State& state) {
  Start();
  TImagingIO io;
  Paint(*io.WorkBitmap());
  io.Parameters().TiffCompression = 5;
  for (auto _ : state) {
    TMemoryStream out;
    io.SaveTiffToStream(out);
    benchmark::DoNotOptimize(out.GetSize());
  }
}
BENCHMARK(BM_DirectTiffLzwWrite)->Unit(benchmark::kMillisecond);

}  // namespace
