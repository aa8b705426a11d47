// bench-link: qrcl_imaging_io
// The JPEG codec against libjpeg-turbo called directly on the same 24 MP
// picture: full and DCT-scaled decodes, and encodes. Compare the pairs of
// one run (Codec/Direct); the codec should add no pass of its own.
#include <benchmark/benchmark.h>

#include <jpeglib.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/model/bitmap/imtempfile.h"

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;

std::vector<uint8_t>& Picture() {
  static std::vector<uint8_t> bgr = [] {
    std::vector<uint8_t> p(static_cast<size_t>(kWidth) * kHeight * 3);
    uint32_t seed = 12345;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        seed = seed * 1103515245u + 12345u;
        uint8_t* px = &p[(static_cast<size_t>(y) * kWidth + x) * 3];
        px[0] = static_cast<uint8_t>(x / 24 + (seed >> 28));
        px[1] = static_cast<uint8_t>(y / 16 + (seed >> 27));
        px[2] = static_cast<uint8_t>((x + y) / 40);
      }
    return p;
  }();
  return bgr;
}

std::vector<uint8_t> DirectEncode(const std::vector<uint8_t>& bgr) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = kWidth;
  c.image_height = kHeight;
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  c.dct_method = JDCT_IFAST;
  jpeg_set_quality(&c, 80, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(&bgr[static_cast<size_t>(c.next_scanline) * kWidth * 3]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> bytes(out, out + size);
  free(out);
  return bytes;
}

const std::vector<uint8_t>& File() {
  static std::vector<uint8_t> file = DirectEncode(Picture());
  return file;
}

void DirectDecode(benchmark::State& state) {
  const std::vector<uint8_t>& file = File();
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), file.size());
    jpeg_read_header(&d, TRUE);
    d.scale_num = 1;
    d.scale_denom = static_cast<unsigned>(state.range(0));
    d.dct_method = JDCT_IFAST;
    d.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&d);
    pixels.resize(static_cast<size_t>(d.output_width) * d.output_height * 3);
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = &pixels[static_cast<size_t>(d.output_scanline) * d.output_width * 3];
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void CodecDecode(benchmark::State& state) {
  TMemoryStream stream;
  stream.WriteBuffer(File().data(), static_cast<int64_t>(File().size()));
  TIMBitmap bitmap;
  bitmap.FileStorageThreshold = int64_t{1} << 40;  // memory, like the direct loop
  const uint8_t scales[] = {0, 1, 2, 0, 3, 0, 0, 0, 4};
  for (auto _ : state) {
    stream.SetPosition(0);
    TIOParamsVals params;
    params.JpegScale = scales[state.range(0)];
    std::atomic<uint8_t> abort{0};
    ProgressRecord progress;
    progress.Aborting = &abort;
    ReadJpegStream(stream, bitmap, params, progress, {.DiscardIccMarkers = true});
    benchmark::DoNotOptimize(bitmap.RowPointer(0));
  }
}

void DirectEncodeBench(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DirectEncode(Picture()).size());
}

void CodecEncode(benchmark::State& state) {
  auto bitmap = std::make_unique<TIMBitmap>();
  bitmap->FileStorageThreshold = int64_t{1} << 40;
  bitmap->AllocateImage(kWidth, kHeight, im24RGB);
  for (int32_t y = 0; y < kHeight; ++y)
    std::copy_n(&Picture()[static_cast<size_t>(y) * kWidth * 3], kWidth * 3, bitmap->RowPointer(y));
  for (auto _ : state) {
    TMemoryStream out;
    TIOParamsVals params;
    params.JpegQuality = 80;
    std::atomic<uint8_t> abort{0};
    ProgressRecord progress;
    progress.Aborting = &abort;
    WriteJpegStream(out, *bitmap, params, progress);
    benchmark::DoNotOptimize(out.GetSize());
  }
}

}  // namespace

BENCHMARK(DirectDecode)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(CodecDecode)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectEncodeBench)->Unit(benchmark::kMillisecond);
BENCHMARK(CodecEncode)->Unit(benchmark::kMillisecond);
