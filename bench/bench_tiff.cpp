// bench-link: qrcl_imaging_io tiff
// The TIFF codec against libtiff called directly on the same files: a 24 MP
// RGB picture in LZW (with predictor), Deflate and PackBits, and a 1-bit G4
// page of 5,000 x 7,000; decode (ours: ReadTiff into an im24RGB or im1g
// bitmap; libtiff: TIFFReadEncodedStrip of every strip) and encode (ours:
// WriteTiff into a file; libtiff: TIFFWriteEncodedStrip of the same rows
// into a file). Compare the pairs of one run (Codec/Libtiff).
//
// Deflate: Debian's libtiff codes Deflate through libdeflate, which we do
// not use; the Libtiff*/DeflateZlib pairs make libtiff use zlib at zlib's
// default level (ours too), and ZlibUncompress/Deflate is plain zlib
// `uncompress` of the same strips: the floor our decode can reach.
#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/io/tiff/tifflzw.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "imaging/model/imstartup.h"
#include "platform/classes.h"

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;
constexpr int32_t kPageWidth = 5000;
constexpr int32_t kPageHeight = 7000;

void Start() {
  static const bool started = [] {
    StartupImagingModel();
    StartupIODefaults();
    InstallDefaultLzwCoders(&TiffLzwDecompress, &TiffLzwCompress, DefaultGifDecodeProc, DefaultGifEncodeProc);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)started;
}

// A photo-like picture (gradients with a little noise) and a text-like page.
TIMBitmap& Picture(bool page) {
  static std::unique_ptr<TIMBitmap> photo;
  static std::unique_ptr<TIMBitmap> bilevel;
  Start();
  std::unique_ptr<TIMBitmap>& b = page ? bilevel : photo;
  if (b) return *b;
  if (page) {
    b = InMemoryBitmap(kPageWidth, kPageHeight, im1g);
    for (int32_t y = 0; y < kPageHeight; ++y) {
      uint8_t* row = b->RowPointer(y);
      for (int32_t x = 0; x < (kPageWidth + 7) / 8; ++x)
        row[x] = ((y / 40) % 3 == 0 && (x / 3 + y / 7) % 5 != 0) ? static_cast<uint8_t>(0x5A ^ (y & 0xFF)) : 0xFF;
    }
    return *b;
  }
  b = InMemoryBitmap(kWidth, kHeight, im24RGB);
  uint32_t seed = 12345;
  for (int32_t y = 0; y < kHeight; ++y) {
    uint8_t* row = b->RowPointer(y);
    for (int32_t x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      row[3 * x] = static_cast<uint8_t>(x / 24 + (seed >> 30));
      row[3 * x + 1] = static_cast<uint8_t>(y / 16);
      row[3 * x + 2] = static_cast<uint8_t>((x + y) / 40);
    }
  }
  return *b;
}

// Our writer on the picture (the page for G4).
void WriteWith(TStream& out, uint8_t compression) {
  const bool page = compression == ioTiffG4FAX;
  TIOParamsVals p;
  p.TiffCompression = compression;
  if (page) {
    p.BitsPerSample = 1;
    p.SamplesPerPixel = 1;
  }
  ProgressRecord progress;
  WriteTiff(out, false, &Picture(page), progress, p);
}

// The file our writer makes, kept in memory and on disk for libtiff.
struct File {
  TMemoryStream data;
  std::string path;
};

File& Encoded(uint8_t compression) {
  static File files[16];
  File& f = files[compression];
  if (f.data.GetSize() > 0) return f;
  WriteWith(f.data, compression);
  f.path = (std::filesystem::temp_directory_path() / ("qrcl_bench_" + std::to_string(compression) + ".tif")).string();
  f.data.SaveToFile(f.path);
  return f;
}

void Decode(benchmark::State& state, uint8_t compression) {
  File& f = Encoded(compression);
  for (auto _ : state) {
    f.data.SetPosition(0);
    TIMBitmap b;
    b.FileStorageThreshold = int64_t{1} << 40;
    TIOParamsVals p;
    ProgressRecord progress;
    std::unique_ptr<TIMMask> mask;
    int32_t count = 0;
    ReadTiff(&b, f.data, count, {}, mask, progress, p);
    benchmark::DoNotOptimize(b.RowPointer(0));
  }
}

// libtiff's Deflate coder through zlib rather than libdeflate.
constexpr int kZlibSubcodec = 256;

void LibtiffDecode(benchmark::State& state, int compression) {
  File& f = Encoded(static_cast<uint8_t>(compression & 0xFF));
  for (auto _ : state) {
    // Every strip into one raster of the whole image, as our reader fills a bitmap.
    TIFF* t = TIFFOpen(f.path.c_str(), "r");
    if ((compression & kZlibSubcodec) != 0) TIFFSetField(t, TIFFTAG_DEFLATE_SUBCODEC, DEFLATE_SUBCODEC_ZLIB);
    const tmsize_t stripSize = TIFFStripSize(t);
    const tstrip_t strips = TIFFNumberOfStrips(t);
    std::vector<uint8_t> raster(static_cast<size_t>(stripSize) * strips);
    for (tstrip_t s = 0; s < strips; ++s) TIFFReadEncodedStrip(t, s, raster.data() + static_cast<size_t>(s) * stripSize, -1);
    TIFFClose(t);
    benchmark::DoNotOptimize(raster.data());
  }
}

// zlib's own uncompress of every strip of our Deflate file into one raster.
void ZlibUncompress(benchmark::State& state) {
  File& f = Encoded(ioTiffDeflate);
  TIFF* t = TIFFOpen(f.path.c_str(), "r");
  const tmsize_t stripSize = TIFFStripSize(t);
  const tstrip_t strips = TIFFNumberOfStrips(t);
  std::vector<std::vector<uint8_t>> raw(strips);
  for (tstrip_t s = 0; s < strips; ++s) {
    raw[s].resize(static_cast<size_t>(TIFFRawStripSize(t, s)));
    TIFFReadRawStrip(t, s, raw[s].data(), static_cast<tmsize_t>(raw[s].size()));
  }
  TIFFClose(t);
  for (auto _ : state) {
    std::vector<uint8_t> raster(static_cast<size_t>(stripSize) * strips);
    for (tstrip_t s = 0; s < strips; ++s) {
      uLongf size = static_cast<uLongf>(stripSize);
      uncompress(raster.data() + static_cast<size_t>(s) * stripSize, &size, raw[s].data(), raw[s].size());
    }
    benchmark::DoNotOptimize(raster.data());
  }
}

// Into a file, as libtiff's side writes one.
void Encode(benchmark::State& state, uint8_t compression) {
  Picture(compression == ioTiffG4FAX);
  const std::string path = (std::filesystem::temp_directory_path() / "qrcl_bench_codec_out.tif").string();
  for (auto _ : state) {
    TFileStream out(path, fmCreate);
    WriteWith(out, compression);
  }
  std::filesystem::remove(path);
}

void LibtiffEncode(benchmark::State& state, int fullCompression) {
  const uint8_t compression = static_cast<uint8_t>(fullCompression & 0xFF);
  const bool page = compression == ioTiffG4FAX;
  TIMBitmap& b = Picture(page);
  const std::string path = (std::filesystem::temp_directory_path() / "qrcl_bench_libtiff_out.tif").string();
  const int32_t w = b.Width();
  const int32_t h = b.Height();
  const int32_t rowBytes = page ? (w + 7) / 8 : w * 3;
  const int32_t rowsPerStrip = page ? h : std::max(1, 524288 / rowBytes);
  std::vector<uint8_t> strip(static_cast<size_t>(rowBytes) * rowsPerStrip);
  for (auto _ : state) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, page ? 1 : 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, page ? 1 : 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, page ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    const int c = compression == ioTiffLZW ? COMPRESSION_LZW
                  : compression == ioTiffDeflate ? COMPRESSION_ADOBE_DEFLATE
                  : compression == ioTiffPackBits ? COMPRESSION_PACKBITS
                                                  : COMPRESSION_CCITTFAX4;
    TIFFSetField(t, TIFFTAG_COMPRESSION, c);
    if (c == COMPRESSION_LZW) TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    if (c == COMPRESSION_ADOBE_DEFLATE) {
      // zlib's default level, as our writer's default.
      TIFFSetField(t, TIFFTAG_ZIPQUALITY, Z_DEFAULT_COMPRESSION);
      if ((fullCompression & kZlibSubcodec) != 0) TIFFSetField(t, TIFFTAG_DEFLATE_SUBCODEC, DEFLATE_SUBCODEC_ZLIB);
    }
    for (int32_t y0 = 0, s = 0; y0 < h; y0 += rowsPerStrip, ++s) {
      const int32_t rows = std::min(rowsPerStrip, h - y0);
      for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* src = b.RowPointer(y0 + r);
        uint8_t* dst = &strip[static_cast<size_t>(r) * rowBytes];
        if (page) {
          for (int32_t i = 0; i < rowBytes; ++i) dst[i] = static_cast<uint8_t>(~src[i]);
        } else {
          for (int32_t x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
          }
        }
      }
      TIFFWriteEncodedStrip(t, static_cast<tstrip_t>(s), strip.data(), static_cast<tmsize_t>(rows) * rowBytes);
    }
    TIFFClose(t);
  }
  std::filesystem::remove(path);
}

}  // namespace

BENCHMARK_CAPTURE(Decode, Lzw, ioTiffLZW)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibtiffDecode, Lzw, ioTiffLZW)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, Deflate, ioTiffDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibtiffDecode, Deflate, ioTiffDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibtiffDecode, DeflateZlib, ioTiffDeflate | kZlibSubcodec)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, PackBits, ioTiffPackBits)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibtiffDecode, PackBits, ioTiffPackBits)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, G4Page, ioTiffG4FAX)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibtiffDecode, G4Page, ioTiffG4FAX)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, Lzw, ioTiffLZW)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibtiffEncode, Lzw, ioTiffLZW)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, Deflate, ioTiffDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibtiffEncode, Deflate, ioTiffDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibtiffEncode, DeflateZlib, ioTiffDeflate | kZlibSubcodec)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, PackBits, ioTiffPackBits)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibtiffEncode, PackBits, ioTiffPackBits)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, G4Page, ioTiffG4FAX)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibtiffEncode, G4Page, ioTiffG4FAX)->Unit(benchmark::kMillisecond);
