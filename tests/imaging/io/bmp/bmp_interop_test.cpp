// Bitmap files made by netpbm and ImageMagick read here, and ours read by
// them; fixtures are made at test time.
#include <gtest/gtest.h>

#include "../../../support/temp_folder.h"
#include "../codec_test_support.h"
#include "imaging/io/bmp/bmpfilt.h"
#include "imaging/model/mask/immask.h"

namespace bmp_interop_test {

namespace {

class InteropBmp : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"ppmtobmp", "bmptopnm", kMagickConvert})
      ASSERT_TRUE(ToolPresent(tool)) << tool << " is missing (scripts/install-deps.sh)";
  }
  TempFolder dir_;

  struct Read {
    TIMBitmap Bitmap;
    std::unique_ptr<TIMMask> Mask;
    TIOParamsVals Params;
    TestProgress Progress;
  };
  std::unique_ptr<Read> ReadFile(const std::string& path) {
    auto r = std::make_unique<Read>();
    auto s = StreamOf(ReadFileBytes(path));
    ReadBmpStream(*s, r->Bitmap, 0, false, r->Mask, false, false, r->Progress.Record, r->Params);
    return r;
  }
  std::string Fixture(TIMBitmap& image) {
    const std::string path = dir_ / "source.ppm";
    WriteFileBytes(path, PpmOf(image));
    return path;
  }
};

std::unique_ptr<TIMBitmap> Picture(int colours) {
  return MakeRgb(23, 7, [colours](int32_t x, int32_t y) { return PaletteColour((x / 3 + 2 * y) % colours); });
}

uint32_t Field32(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24); }

TEST_F(InteropBmp, NetpbmBitmapsReadBack) {
  struct Case {
    const char* Options;
    int Colours;
    uint32_t HeaderSize;
    int BitCount;
  };
  for (const Case& c : {Case{"-bpp 1", 2, 40, 1}, Case{"-bpp 4", 16, 40, 4}, Case{"-bpp 8", 16, 40, 8},
                        Case{"-bpp 24", 16, 40, 24}, Case{"-os2 -bpp 8", 16, 12, 8}, Case{"-os2 -bpp 24", 16, 12, 24},
                        Case{"-os2 -bpp 1", 2, 12, 1}}) {
    auto image = Picture(c.Colours);
    const std::string out = dir_ / "netpbm.bmp";
    ASSERT_TRUE(RunCommand("ppmtobmp " + std::string(c.Options) + " " + Fixture(*image) + " > " + out));
    const Bytes file = ReadFileBytes(out);
    ASSERT_EQ(Field32(file, 14), c.HeaderSize) << c.Options;
    auto r = ReadFile(out);
    ASSERT_EQ(r->Progress.Flag(), 0) << c.Options;
    EXPECT_EQ(r->Params.BitsPerSample, c.BitCount == 24 ? 8 : c.BitCount) << c.Options;
    EXPECT_EQ(r->Params.BmpVersion, c.HeaderSize == 12 ? 2 : 1);
    EXPECT_EQ(PixelsOf(r->Bitmap), PixelsOf(*image)) << c.Options;
  }
}

TEST_F(InteropBmp, MagickRunLengthAndLongHeadersReadBack) {
  auto image = Picture(16);
  const std::string src = Fixture(*image);
  const std::string rle = dir_ / "rle.bmp";
  ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " " + src + " -type Palette -compress RLE BMP3:" + rle));
  const Bytes rleFile = ReadFileBytes(rle);
  ASSERT_EQ(Field32(rleFile, 30), 1u);  // RLE8
  auto r = ReadFile(rle);
  EXPECT_EQ(r->Params.BmpCompression, 1);
  EXPECT_EQ(PixelsOf(r->Bitmap), PixelsOf(*image));

  // The 12-byte core header (BMP2) and the 124-byte one (BMP).
  for (const auto& [format, version] : {std::pair{"BMP2", 2}, std::pair{"BMP", 0}}) {
    const std::string v = dir_ / "headers.bmp";
    ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " " + src + " -type TrueColor " + format + ":" + v));
    auto rv = ReadFile(v);
    EXPECT_EQ(rv->Params.BmpVersion, version) << format;
    EXPECT_EQ(PixelsOf(rv->Bitmap), PixelsOf(*image)) << format;
  }
}

TEST_F(InteropBmp, MagickBitFieldsAndAlphaReadBack) {
  auto image = MakeRgb(9, 4, [](int32_t x, int32_t y) {
    return Rgb(static_cast<uint8_t>(28 * x), static_cast<uint8_t>(60 * y), static_cast<uint8_t>(255 - 20 * x));
  });
  // 5-6-5 bit fields inside a 124-byte header.
  const std::string src = Fixture(*image);
  const std::string f565 = dir_ / "565.bmp";
  ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " " + src + " -define bmp:subtype=RGB565 BMP:" + f565));
  ASSERT_EQ(Field32(ReadFileBytes(f565), 30), 3u);
  auto r = ReadFile(f565);
  // The words as stored (rows bottom-up, 4-byte aligned), each field's bits
  // at the top of its byte.
  const Bytes words = ReadFileBytes(f565);
  const uint32_t offset = Field32(words, 10);
  std::vector<TIMRGB> expected;
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 9; ++x) {
      const size_t at = offset + static_cast<size_t>(3 - y) * 20 + 2 * static_cast<size_t>(x);
      const uint32_t v = words[at] | (words[at + 1] << 8);
      expected.push_back(Rgb(static_cast<uint8_t>((v >> 11) << 3), static_cast<uint8_t>(((v >> 5) & 63) << 2),
                             static_cast<uint8_t>((v & 31) << 3)));
    }
  EXPECT_EQ(PixelsOf(r->Bitmap), expected);
  // Close to the source: 5 bits keep each colour within two steps of 8.
  const std::vector<TIMRGB> source = PixelsOf(*image);
  for (size_t i = 0; i < source.size(); ++i) EXPECT_NEAR(expected[i].Red, source[i].Red, 16);

  // 32 bits with alpha.
  std::vector<uint8_t> alpha;
  for (int32_t i = 0; i < 36; ++i) alpha.push_back(static_cast<uint8_t>(i * 7));
  const std::string pam = dir_ / "alpha.pam";
  WriteFileBytes(pam, PamOf(*image, alpha));
  const std::string f32 = dir_ / "alpha.bmp";
  ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " " + pam + " BMP:" + f32));
  auto ra = ReadFile(f32);
  ASSERT_TRUE(ra->Mask);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 9; ++x) {
      EXPECT_EQ(ra->Mask->GetPixel(x, y), alpha[static_cast<size_t>(y * 9 + x)]);
      if (alpha[static_cast<size_t>(y * 9 + x)] == 255) {
        EXPECT_EQ(ra->Bitmap.GetPixelAsRGB(x, y), image->GetPixelAsRGB(x, y));
      }
    }
}

// A 1-bit bitmap whose palette holds one colour shows that colour, as
// ImageMagick shows it (and Pillow).
TEST_F(InteropBmp, OneEntryPaletteAsMagickShowsIt) {
  Bytes file;
  const auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) file.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const uint32_t offset = 14 + 40 + 4, rows = 3 * 4;
  file = {'B', 'M'};
  put(offset + rows, 4);
  put(0, 4);
  put(offset, 4);
  for (uint32_t v : {40u, 7u, 3u}) put(v, 4);  // header size, width, height
  put(1, 2);
  put(1, 2);  // planes, bit count
  for (uint32_t v : {0u, rows, 2835u, 2835u, 1u, 0u}) put(v, 4);  // one colour used
  file.insert(file.end(), {255, 64, 64, 0});  // blue, green, red
  file.resize(file.size() + rows, 0);
  const std::string path = dir_ / "one-entry.bmp";
  WriteFileBytes(path, file);
  auto r = ReadFile(path);
  ASSERT_EQ(r->Progress.Flag(), 0);
  const std::string out = CommandOutput(std::string(kMagickConvert) + " " + path + " -depth 8 ppm:-");
  const ToolPicture pic = ParseToolPicture(Bytes(out.begin(), out.end()));
  ASSERT_TRUE(pic.Ok);
  EXPECT_EQ(pic.Pixels, std::vector<TIMRGB>(21, Rgb(64, 64, 255)));
  EXPECT_EQ(PixelsOf(r->Bitmap), pic.Pixels);
}

TEST_F(InteropBmp, OurBitmapsReadInNetpbm) {
  struct Case {
    int32_t BitsPerSample;
    int32_t SamplesPerPixel;
    uint8_t Version;
    uint8_t Compression;
    int Colours;
  };
  for (const Case& c : {Case{1, 1, 1, 0, 2}, Case{4, 1, 1, 0, 16}, Case{4, 1, 1, 1, 16}, Case{8, 1, 1, 0, 16},
                        Case{8, 1, 1, 1, 16}, Case{8, 3, 1, 0, 16}, Case{8, 1, 2, 0, 16}, Case{8, 3, 2, 0, 16}}) {
    auto image = Picture(c.Colours);
    TIOParamsVals params;
    params.BitsPerSample = c.BitsPerSample;
    params.SamplesPerPixel = c.SamplesPerPixel;
    params.BmpVersion = c.Version;
    params.BmpCompression = c.Compression;
    TMemoryStream s;
    TestProgress p;
    WriteBmpStream(s, *image, params, false, p.Record);
    const std::string path = dir_ / "ours.bmp";
    WriteFileBytes(path, BytesOf(s));
    const std::string decoded = CommandOutput("bmptopnm " + path);
    const ToolPicture pic = ParseToolPicture(Bytes(decoded.begin(), decoded.end()));
    ASSERT_TRUE(pic.Ok) << c.BitsPerSample << " " << int(c.Compression);
    EXPECT_EQ(pic.Pixels, PixelsOf(*image)) << c.BitsPerSample << " " << int(c.Compression) << " v" << int(c.Version);
  }
}

TEST_F(InteropBmp, MagickIdentifiesOurRunLengthFiles) {
  for (int32_t bits : {4, 8}) {
    auto image = Picture(16);
    TIOParamsVals params;
    params.BitsPerSample = bits;
    params.SamplesPerPixel = 1;
    params.BmpCompression = 1;
    TMemoryStream s;
    TestProgress p;
    WriteBmpStream(s, *image, params, false, p.Record);
    const std::string path = dir_ / "rle.bmp";
    WriteFileBytes(path, BytesOf(s));
    EXPECT_EQ(CommandOutput(std::string(kMagickIdentify) + " -format \"%w %h %C %r\" " + path),
              "23 7 RLE PseudoClass sRGB ")
        << bits;
    const std::string out = CommandOutput(std::string(kMagickConvert) + " " + path + " -depth 8 ppm:-");
    const ToolPicture pic = ParseToolPicture(Bytes(out.begin(), out.end()));
    ASSERT_TRUE(pic.Ok) << bits;
    EXPECT_EQ(pic.Pixels, PixelsOf(*image)) << bits;
  }
}

TEST_F(InteropBmp, OurAlphaBitmapReadInMagick) {
  auto image = MakeRgb(5, 3, [](int32_t x, int32_t y) { return PaletteColour(x + y); });
  std::vector<uint8_t> alpha;
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      alpha.push_back(static_cast<uint8_t>(40 * x + 10 * y + 5));
      image->SetAlphaAt(x, y, alpha.back());
    }
  TIOParamsVals params;
  TMemoryStream s;
  TestProgress p;
  WriteBmpStream(s, *image, params, true, p.Record);
  const std::string path = dir_ / "alpha.bmp";
  WriteFileBytes(path, BytesOf(s));
  const std::string out = CommandOutput(std::string(kMagickConvert) + " " + path + " -depth 8 pam:-");
  const ToolPicture pic = ParseToolPicture(Bytes(out.begin(), out.end()));
  ASSERT_TRUE(pic.Ok);
  EXPECT_EQ(pic.Pixels, PixelsOf(*image));
  EXPECT_EQ(pic.Alpha, alpha);
}

}  // namespace

}  // namespace bmp_interop_test
