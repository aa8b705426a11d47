// bench-link: qrcl_imaging_io PNG::PNG
// The PNG codec against libpng called directly with the same settings on a
// 24 MP RGB picture: decode (ours: ReadPngStream into an im24RGB bitmap;
// libpng: png_read_row of every row, BGR order, into one raster) and encode
// (ours: WritePngStream; libpng: png_write_row of the same BGR rows with the
// same filter and zlib level), each from and to memory. Compare the pairs of
// one run (Codec/Libpng).
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/png/pngcodec.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/imstartup.h"

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;

// The settings both sides write with: our PngFilter value, libpng's filter.
struct Settings {
  uint8_t PngFilter;
  int Filter;
  int Level;
};
constexpr Settings kDefault{0, PNG_FILTER_NONE, 5};  // the parameters' defaults
constexpr Settings kPaeth{2, PNG_FILTER_PAETH, 6};

// A photo-like picture: smooth gradients and soft shapes with a little
// noise, so that filters and deflate see what a photograph gives them.
TIMBitmap& Picture() {
  static std::unique_ptr<TIMBitmap> b;
  if (b) return *b;
  StartupImagingModel();
  StartupIODefaults();
  b = InMemoryBitmap(kWidth, kHeight, im24RGB);
  uint32_t seed = 12345;
  for (int32_t y = 0; y < kHeight; ++y) {
    uint8_t* row = b->RowPointer(y);
    for (int32_t x = 0; x < kWidth; ++x) {
      const int32_t noise = static_cast<int32_t>(NextRandom(seed) >> 29) - 4;
      const int32_t dx = x - 3000;
      const int32_t dy = y - 1800;
      const int32_t disc = (dx * dx + dy * dy) < 1200 * 1200 ? 60 : 0;
      auto clamp = [](int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
      row[3 * x] = clamp(x / 30 + disc + noise);
      row[3 * x + 1] = clamp(40 + y / 20 + ((x / 97 + y / 61) & 15) + noise);
      row[3 * x + 2] = clamp(200 - (x + y) / 50 - disc / 2 + noise);
    }
  }
  return *b;
}

void SetParams(TIOParamsVals& p, const Settings& s) {
  p.BitsPerSample = 8;
  p.SamplesPerPixel = 3;
  p.PngFilter = s.PngFilter;
  p.PngCompression = s.Level;
}

void WriteOurs(TStream& out, const Settings& s) {
  TIOParamsVals p;
  SetParams(p, s);
  ProgressRecord progress;
  WritePngStream(out, Picture(), p, progress, nullptr);
}

TMemoryStream& Encoded(const Settings& s) {
  static TMemoryStream files[2];
  TMemoryStream& f = files[s.PngFilter == kDefault.PngFilter ? 0 : 1];
  if (f.GetSize() == 0) WriteOurs(f, s);
  return f;
}

struct MemoryReader {
  const uint8_t* Data;
  size_t Size;
  size_t Pos;
};

void ReadFn(png_structp png, png_bytep out, size_t count) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (count > r->Size - r->Pos) png_error(png, "short");
  std::memcpy(out, r->Data + r->Pos, count);
  r->Pos += count;
}

void WriteFn(png_structp png, png_bytep data, size_t count) {
  static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png))->insert(
      static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png))->end(), data, data + count);
}

void FlushFn(png_structp) {}

void Decode(benchmark::State& state, Settings s) {
  TMemoryStream& f = Encoded(s);
  for (auto _ : state) {
    f.SetPosition(0);
    TIMBitmap b;
    b.FileStorageThreshold = int64_t{1} << 40;
    TIOParamsVals p;
    ProgressRecord progress;
    ReadPngStream(f, b, p, progress, false);
    benchmark::DoNotOptimize(b.RowPointer(0));
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 3);
}

void LibpngDecode(benchmark::State& state, Settings s) {
  TMemoryStream& f = Encoded(s);
  for (auto _ : state) {
    MemoryReader r{f.Memory(), static_cast<size_t>(f.GetSize()), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Left unfilled, as our reader's bitmap is: the rows are written once.
    std::unique_ptr<uint8_t[]> raster;
    if (setjmp(png_jmpbuf(png)) == 0) {
      png_set_read_fn(png, &r, ReadFn);
      png_read_info(png, info);
      png_set_bgr(png);
      png_read_update_info(png, info);
      const size_t rowBytes = png_get_rowbytes(png, info);
      const png_uint_32 h = png_get_image_height(png, info);
      raster.reset(new uint8_t[rowBytes * h]);
      for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, raster.get() + rowBytes * y, nullptr);
      png_read_end(png, nullptr);
    } else {
      state.SkipWithError("libpng failed");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(raster.get());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 3);
}

void Encode(benchmark::State& state, Settings s) {
  Picture();
  for (auto _ : state) {
    TMemoryStream out;
    WriteOurs(out, s);
    benchmark::DoNotOptimize(out.Memory());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 3);
}

void LibpngEncode(benchmark::State& state, Settings s) {
  TIMBitmap& b = Picture();
  for (auto _ : state) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
      png_set_write_fn(png, &out, WriteFn, FlushFn);
      png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                   PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      png_set_filter(png, PNG_FILTER_TYPE_BASE, s.Filter);
      png_set_compression_level(png, s.Level);
      png_set_bgr(png);
      png_write_info(png, info);
      for (int32_t y = 0; y < kHeight; ++y) png_write_row(png, b.RowPointer(y));
      png_write_end(png, info);
    } else {
      state.SkipWithError("libpng failed");
    }
    png_destroy_write_struct(&png, &info);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 3);
}

}  // namespace

BENCHMARK_CAPTURE(Decode, NoneLevel5, kDefault)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibpngDecode, NoneLevel5, kDefault)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, PaethLevel6, kPaeth)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibpngDecode, PaethLevel6, kPaeth)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, NoneLevel5, kDefault)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibpngEncode, NoneLevel5, kDefault)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, PaethLevel6, kPaeth)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibpngEncode, PaethLevel6, kPaeth)->Unit(benchmark::kMillisecond);
