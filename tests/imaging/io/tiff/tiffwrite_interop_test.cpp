// The writer against libtiff's and netpbm's tools: files we write must read
// back in tifftopnm with the same pixels and in tiffdump with the tags we
// meant, and must read back in our own reader with the same pixels.
#include <gtest/gtest.h>

#include <cstdio>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/io/tiff/tifflzw.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "tests/imaging/io/tiff/tiff_interop_support.h"
#include "tests/imaging/io/tiff/tiff_read_support.h"
#include "tests/support/temp_folder.h"

namespace tiffwrite_interop_test {

namespace {

void InstallCoders() { InstallTiffCoders(); }

std::unique_ptr<TIMBitmap> BitmapFrom(const Pnm& p, TIMPixelFormatKind format) {
  auto b = TIMBitmap::CreateSized(p.width, p.height, format);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      const uint16_t r = p.At(x, y, 0);
      const uint16_t g = p.At(x, y, p.channels == 3 ? 1 : 0);
      const uint16_t bl = p.At(x, y, p.channels == 3 ? 2 : 0);
      switch (format) {
        case im1g: {
          uint8_t* row = b->RowPointer(y);
          if (r >= 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
          else row[x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
          break;
        }
        case im8g: b->RowPointer(y)[x] = static_cast<uint8_t>(r); break;
        case im16gray: b->SetPixel16(x, y, r); break;
        case im24RGB:
          b->SetPixel24(x, y, TIMRGB{static_cast<uint8_t>(bl), static_cast<uint8_t>(g), static_cast<uint8_t>(r)});
          break;
        default: break;
      }
    }
  return b;
}

bool WriteFile(const std::string& path, TIMBitmap* bitmap, TIOParamsVals& params) {
  TMemoryStream s;
  if (!WriteTiffTo(s, false, bitmap, params)) return false;
  s.SaveToFile(path);
  return true;
}

bool ReadFile(const std::string& path, TIMBitmap& bitmap, TIOParamsVals& params, int32_t& count) {
  TMemoryStream s;
  s.LoadFromFile(path);
  s.SetPosition(0);
  const TiffReadBack r = ReadTiffBack(s, params, &bitmap);
  count = r.count;
  return r.ok;
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* f = popen((command + " 2>/dev/null").c_str(), "r");
  if (f == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) out.append(buf, n);
  pclose(f);
  return out;
}

struct WriteCase {
  const char* name;
  TIMPixelFormatKind format;
  uint8_t compression;
  int32_t bits;
  int32_t samples;
  int32_t fillOrder;
  const char* expectTag;  // a tiffdump fragment the file must show
};

class InteropTiffWrite : public ::testing::TestWithParam<WriteCase> {
 protected:
  static void SetUpTestSuite() { InstallCoders(); }
};

TEST_P(InteropTiffWrite, TifftopnmAndOurReaderSeeTheSamePixels) {
  REQUIRE_TOOLS("tifftopnm", "tiffdump");
  const WriteCase& c = GetParam();
  TempFolder dir;
  Pnm src = c.format == im24RGB ? PatternImage(57, 31, 3, 255, 11) : PatternImage(57, 31, 1, 255, 12);
  if (c.format == im16gray) src = PatternImage(57, 31, 1, 65535, 13);
  if (c.format == im1g)
    for (auto& v : src.samples) v = v >= 128 ? 255 : 0;
  if (c.samples == 1 && c.format == im24RGB)  // few colours: the palette keeps them exactly
    for (auto& v : src.samples) v = static_cast<uint16_t>(v & (c.bits < 8 ? 0x80 : 0xC0));
  std::unique_ptr<TIMBitmap> bitmap = BitmapFrom(src, c.format);
  TIOParamsVals params;
  params.TiffCompression = c.compression;
  params.BitsPerSample = c.bits;
  params.SamplesPerPixel = c.samples;
  params.TiffFillOrder = c.fillOrder;
  params.SetDpiX(150);
  params.SetDpiY(75);
  params.TiffDocumentName = "document name";
  const std::string file = dir / "out.tif";
  ASSERT_TRUE(WriteFile(file, bitmap.get(), params)) << c.name;
  const std::string dump = Output("tiffdump " + file);
  EXPECT_NE(dump.find(c.expectTag), std::string::npos) << c.name << "\n" << dump;
  EXPECT_NE(dump.find("XResolution (282) RATIONAL (5) 1<150>"), std::string::npos) << dump;
  EXPECT_NE(dump.find("DocumentName (269) ASCII (2) 14<document name\\0>"), std::string::npos) << dump;

  TIMBitmap back;
  TIOParamsVals readParams;
  readParams.IsNativePixelFormat = 1;
  int32_t count = 0;
  ASSERT_TRUE(ReadFile(file, back, readParams, count)) << c.name << ": " << LastIOErrorTag();
  EXPECT_EQ(count, 1);
  EXPECT_EQ(readParams.DpiX, 150);
  ExpectSamePixels(back, src, std::string(c.name) + " (own reader)");
  if (c.format != im16gray) {  // tifftopnm keeps 8 bits of 16-bit samples
    ASSERT_TRUE(RunTool("tifftopnm " + file + " > " + (dir / "ref.pnm")));
    Pnm ref;
    ASSERT_TRUE(ReadPnm(dir / "ref.pnm", ref));
    ExpectSamePixels(*BitmapFrom(ref, ref.channels == 3 ? im24RGB : im8g), src, std::string(c.name) + " (tifftopnm)");
  }
}

const WriteCase kWriteCases[] = {
    {"rgb_none", im24RGB, ioTiffUncompressed, 8, 3, 1, "Compression (259) SHORT (3) 1<1>"},
    {"rgb_lzw", im24RGB, ioTiffLZW, 8, 3, 1, "Predictor (317) SHORT (3) 1<2>"},
    {"rgb_packbits", im24RGB, ioTiffPackBits, 8, 3, 1, "Compression (259) SHORT (3) 1<32773>"},
    {"rgb_deflate", im24RGB, ioTiffDeflate, 8, 3, 1, "Compression (259) SHORT (3) 1<32946>"},
    {"rgb_palette4_lzw", im24RGB, ioTiffLZW, 4, 1, 1, "Colormap (320) SHORT (3) 48<"},
    {"rgb_palette8_none", im24RGB, ioTiffUncompressed, 8, 1, 1, "Photometric (262) SHORT (3) 1<3>"},
    {"gray_none", im8g, ioTiffUncompressed, 8, 1, 1, "Photometric (262) SHORT (3) 1<1>"},
    {"gray_lzw", im8g, ioTiffLZW, 8, 1, 1, "Compression (259) SHORT (3) 1<5>"},
    {"gray16_deflate", im16gray, ioTiffDeflate, 16, 1, 1, "BitsPerSample (258) SHORT (3) 1<16>"},
    {"bilevel_none", im1g, ioTiffUncompressed, 1, 1, 1, "Photometric (262) SHORT (3) 1<1>"},
    {"bilevel_mh", im1g, ioTiffCCITT1D, 1, 1, 1, "Compression (259) SHORT (3) 1<2>"},
    {"bilevel_g3", im1g, ioTiffG3FAX1D, 1, 1, 1, "Group3Options (292) LONG (4) 1<0>"},
    {"bilevel_g3_2d", im1g, ioTiffG3FAX2D, 1, 1, 1, "Group3Options (292) LONG (4) 1<1>"},
    {"bilevel_g4", im1g, ioTiffG4FAX, 1, 1, 1, "Compression (259) SHORT (3) 1<4>"},
    {"bilevel_g4_lsb", im1g, ioTiffG4FAX, 1, 1, 2, "FillOrder (266) SHORT (3) 1<2>"},
    {"bilevel_lzw", im1g, ioTiffLZW, 1, 1, 1, "Compression (259) SHORT (3) 1<5>"},
    {"bilevel_packbits", im1g, ioTiffPackBits, 1, 1, 1, "Compression (259) SHORT (3) 1<32773>"},
};

INSTANTIATE_TEST_SUITE_P(Files, InteropTiffWrite, ::testing::ValuesIn(kWriteCases),
                         [](const ::testing::TestParamInfo<WriteCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// The colours of a bitmap as a 3-channel anymap.
Pnm ColoursOf(TIMBitmap& b) {
  Pnm p;
  p.width = b.Width();
  p.height = b.Height();
  p.channels = 3;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const TIMRGB c = b.GetPixelAsRGB(x, y);
      p.samples.insert(p.samples.end(), {c.Red, c.Green, c.Blue});
    }
  return p;
}

// JPEG's loss: small on average, never gross at a pixel.
void ExpectCloseColours(TIMBitmap& b, const Pnm& expected, const std::string& what) {
  ASSERT_EQ(b.Width(), expected.width) << what;
  ASSERT_EQ(b.Height(), expected.height) << what;
  int64_t total = 0;
  int worst = 0;
  for (int32_t y = 0; y < expected.height; ++y)
    for (int32_t x = 0; x < expected.width; ++x) {
      const TIMRGB c = b.GetPixelAsRGB(x, y);
      const int got[3] = {c.Red, c.Green, c.Blue};
      for (int k = 0; k < 3; ++k) {
        const int d = std::abs(got[k] - expected.At(x, y, k));
        total += d;
        worst = std::max(worst, d);
      }
    }
  EXPECT_LT(total / static_cast<int64_t>(expected.samples.size()), 4) << what;
  EXPECT_LE(worst, 40) << what;
}

struct JpegCase {
  const char* name;
  TIMPixelFormatKind format;
  uint8_t colorSpace;     // TiffJpegColorSpace
  const char* expectTag;  // a tiffdump fragment the file must show
};

}  // namespace

// JPEG compression is kept for every layout: gray (and two-level) bitmaps
// become one-component gray strips, the others colour strips; tiffdump shows
// the layout the strips have, and tifftopnm and our reader decode them to
// the image's colours within JPEG's loss.
TEST(InteropTiffWriteJpeg, EveryLayoutGivesJpegStripsLibtiffReads) {
  REQUIRE_TOOLS("tiff2rgba", "tifftopnm", "tiffdump", "tiffinfo");
  InstallCoders();
  TempFolder dir;
  // Smooth, so that JPEG's loss stays small; blocks of 8 for the two-level one.
  Pnm smooth = PatternImage(48, 32, 3, 255, 5);
  for (int32_t y = 0; y < smooth.height; ++y)
    for (int32_t x = 0; x < smooth.width; ++x)
      for (int32_t c = 0; c < 3; ++c)
        smooth.samples[(static_cast<size_t>(y) * smooth.width + x) * 3 + c] =
            static_cast<uint16_t>(c == 0 ? 40 + 3 * x : c == 1 ? 60 + 4 * y : 100 + x + y);
  Pnm gray = smooth;
  for (size_t i = 0; i < gray.samples.size(); i += 3) gray.samples[i + 1] = gray.samples[i + 2] = gray.samples[i];
  const JpegCase cases[] = {
      {"gray", im8g, 2, "Photometric (262) SHORT (3) 1<1>"},
      {"gray16", im16gray, 2, "BitsPerSample (258) SHORT (3) 1<8>"},
      {"two-level", im1g, 2, "SamplesPerPixel (277) SHORT (3) 1<1>"},
      {"palette", im8p, 2, "Photometric (262) SHORT (3) 1<6>"},
      {"rgb48", imRGB48, 2, "BitsPerSample (258) SHORT (3) 3<8 8 8>"},
      {"cmyk", imCMYK, 2, "SamplesPerPixel (277) SHORT (3) 1<3>"},
      {"rgb", im24RGB, 0, "Photometric (262) SHORT (3) 1<2>"},
      {"rgb as gray", im24RGB, 1, "Photometric (262) SHORT (3) 1<1>"},
  };
  for (const JpegCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool grayLevels = c.format == im8g || c.format == im16gray || c.format == im1g || c.colorSpace == 1;
    Pnm src = grayLevels ? gray : smooth;
    if (c.format == im1g)
      for (int32_t y = 0; y < src.height; ++y)
        for (int32_t x = 0; x < src.width; ++x)
          for (int32_t k = 0; k < 3; ++k)
            src.samples[(static_cast<size_t>(y) * src.width + x) * 3 + k] = ((x / 8 + y / 8) % 2) ? 255 : 0;
    std::unique_ptr<TIMBitmap> bitmap = BitmapFrom(src, im24RGB);
    if (c.format != im24RGB) {
      auto converted = TIMBitmap::CreateSized(bitmap->Width(), bitmap->Height(), c.format);
      converted->ConvertPixelFormat(*bitmap);
      bitmap = std::move(converted);
    }
    const Pnm expected = ColoursOf(*bitmap);
    TIOParamsVals params;
    params.TiffCompression = ioTiffJPEG;
    params.TiffJpegColorSpace = c.colorSpace;
    params.TiffJpegQuality = 95;
    const std::string file = dir / "out.tif";
    ASSERT_TRUE(WriteFile(file, bitmap.get(), params));
    const std::string dump = Output("tiffdump " + file);
    EXPECT_NE(dump.find("Compression (259) SHORT (3) 1<7>"), std::string::npos) << dump;
    EXPECT_NE(dump.find(c.expectTag), std::string::npos) << dump;
    EXPECT_NE(Output("tiffinfo " + file).find("Compression Scheme: JPEG"), std::string::npos);
    // tifftopnm takes YCbCr JPEG strips only through tiff2rgba's decode.
    ASSERT_TRUE(RunTool("tiff2rgba -n " + file + " " + (dir / "rgba.tif")));
    ASSERT_TRUE(RunTool("tifftopnm " + (dir / "rgba.tif") + " > " + (dir / "ref.pnm")));
    Pnm ref;
    ASSERT_TRUE(ReadPnm(dir / "ref.pnm", ref));
    ExpectCloseColours(*BitmapFrom(ref, ref.channels == 3 ? im24RGB : im8g), expected, "libtiff");
    TIMBitmap back;
    TIOParamsVals readParams;
    int32_t count = 0;
    ASSERT_TRUE(ReadFile(file, back, readParams, count)) << LastIOErrorTag();
    ExpectCloseColours(back, expected, "own reader");
  }
}

}  // namespace tiffwrite_interop_test
