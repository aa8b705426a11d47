// bench-link: qrcl_imaging_io
// One 640 x 480 camera picture converted to 24-bit BGR rows (what the video
// object does with every captured picture) against a plain copy of the same
// bytes: planar 4:2:0 (what decoders and generated sources give) and packed
// 4:2:2 (what most cameras deliver raw). Compare Convert/Copy of one format.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/iocomponent/ffmpeg/ffframe.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

// A frame of `format` with smooth, picture-like samples.
struct TSample {
  std::vector<uint8_t> Planes[4];
  TVideoFramePlanes Frame;
  size_t Bytes = 0;
};

TSample MakeSample(const char* format) {
  TSample s;
  s.Frame.Width = kWidth;
  s.Frame.Height = kHeight;
  s.Frame.PixelFormat = FramePixelFormatByName(format);
  for (int p = 0; p < 4; ++p) {
    const int32_t line = FrameMinLineSize(s.Frame.PixelFormat, kWidth, p);
    if (line <= 0) continue;
    const size_t need = FramePlaneBytesNeeded(s.Frame.PixelFormat, kHeight, line, p);
    s.Planes[p].resize(need + 64);  // decoders leave room after the last line
    for (size_t i = 0; i < need; ++i) s.Planes[p][i] = static_cast<uint8_t>((i * 7 / 5 + (i / line) * 3 + 40 * p) & 0xFF);
    s.Frame.Data[p] = s.Planes[p].data();
    s.Frame.LineSize[p] = line;
    s.Frame.PlaneBytes[p] = need;
    s.Bytes += need;
  }
  return s;
}

void Convert(benchmark::State& state, const char* format) {
  TSample s = MakeSample(format);
  TFrameConverter converter;
  TBgrFrame out;
  for (auto _ : state) {
    if (converter.Convert(s.Frame, out) != TFrameConvertResult::fcOk) state.SkipWithError("refused");
    benchmark::DoNotOptimize(out.Pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.Bytes));
}

void Copy(benchmark::State& state, const char* format) {
  TSample s = MakeSample(format);
  std::vector<uint8_t> target(s.Bytes);
  for (auto _ : state) {
    size_t at = 0;
    for (int p = 0; p < 4; ++p) {
      if (!s.Frame.Data[p]) continue;
      std::memcpy(target.data() + at, s.Frame.Data[p], s.Frame.PlaneBytes[p]);
      at += s.Frame.PlaneBytes[p];
    }
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.Bytes));
}

BENCHMARK_CAPTURE(Convert, yuv420p, "yuv420p");
BENCHMARK_CAPTURE(Copy, yuv420p, "yuv420p");
BENCHMARK_CAPTURE(Convert, yuyv422, "yuyv422");
BENCHMARK_CAPTURE(Copy, yuyv422, "yuyv422");

}  // namespace
