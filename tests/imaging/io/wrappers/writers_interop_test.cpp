// Every writer, handed each pixel format through the component's save path,
// gives a file ImageMagick reads with the image's colours; formats that
// store transparency keep the alpha channel.
#include <gtest/gtest.h>

#include <cstdio>

#include "imaging/io/gif/writerimage.h"
#include "imaging/io/iofilekinds.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/cmyk_formula.h"
#include "tests/support/temp_folder.h"

namespace writers_interop_test {

namespace {

// Six colour blocks of 8 x 8 (48 x 32): few colours, so every palette holds
// them, and JPEG's blocks see no edges inside.
constexpr int32_t kW = 48, kH = 32;
std::unique_ptr<TIMBitmap> Blocks() {
  return MakeRgb(kW, kH, [](int32_t x, int32_t y) {
    static const TIMRGB colours[] = {Rgb(0, 0, 0),     Rgb(250, 10, 10),  Rgb(20, 240, 30),
                                     Rgb(30, 40, 230), Rgb(255, 255, 255), Rgb(128, 128, 128)};
    return colours[((x / 8) + 3 * (y / 8)) % 6];
  });
}

// A copy of `source` in `format`, alpha channel included (the source keeps
// its own).
std::unique_ptr<TIMBitmap> InFormat(TIMBitmap& source, TIMPixelFormatKind format) {
  if (format != source.GetPixelFormat()) return ConvertedCopy(source, format);
  auto b = std::make_unique<TIMBitmap>();
  b->AssignFrom(source);
  return b;
}

// ImageMagick's decode as 8-bit RGBA (alpha 255 where the file has none).
std::vector<uint8_t> MagickRgba(const std::string& file, const std::string& scratch) {
  if (!RunCommand("convert '" + file + "[0]' -depth 8 rgba:'" + scratch + "'")) return {};
  return ReadFileBytes(scratch);
}

// Saves `image` through the component `io` as `kind` into `file` and reads
// ImageMagick's RGBA decode of it into `rgba`.
::testing::AssertionResult SavedAndDecoded(TImagingIO& io, TIMBitmap& image, int32_t kind, const std::string& file,
                                           std::vector<uint8_t>& rgba) {
  io.WorkBitmap()->AssignFrom(image);
  std::remove(file.c_str());
  io.SaveKindToFile(file, kind);
  if (io.AbortFlag.load() != 0) return ::testing::AssertionFailure() << "the save failed";
  rgba = MagickRgba(file, file + ".rgba");
  if (rgba.size() != size_t{kW} * kH * 4)
    return ::testing::AssertionFailure() << ShellOutput("convert '" + file + "' null: 2>&1");
  return ::testing::AssertionSuccess();
}

struct Kind {
  const char* Ext;
  int32_t Kind;
  bool Lossy;
};

const Kind kKinds[] = {{"tif", ioTIFF, false}, {"gif", ioGIF, false}, {"jpg", ioJPEG, true},
                       {"pcx", ioPCX, false},  {"bmp", ioBMP, false}, {"png", ioPNG, false},
                       {"tga", ioTGA, false},  {"ppm", ioPXM, false}, {"jp2", ioJP2, false},
                       {"psd", ioPSD, false}};

const TIMPixelFormatKind kFormats[] = {im1g, im8p, im8g, im16gray, im24RGB, im32RGBX, imCMYK, imRGB48};

}  // namespace

TEST(InteropWriters, EveryPixelFormatOfEveryWriterReadsInImageMagick) {
  // ImageMagick turns CMYK without a profile into RGB by the formula.
  FormulaCmykScope formula;
  wraptest::InstallCoders();
  TempFolder dir;
  auto blocks = Blocks();
  for (const Kind& k : kKinds)
    for (TIMPixelFormatKind f : kFormats) {
      SCOPED_TRACE(testing::Message() << k.Ext << " format " << int(f));
      // ImageMagick 6 refuses every one-channel indexed PSD (it asks three
      // channels of that mode); IndexedPsdReadsInPillow checks these files.
      if (k.Kind == ioPSD && f == im8p) continue;
      auto image = InFormat(*blocks, f);
      auto expected = InFormat(*image, im24RGB);
      TImagingIO io;
      std::vector<uint8_t> rgba;
      ASSERT_TRUE(SavedAndDecoded(io, *image, k.Kind, dir / (std::string("w.") + k.Ext), rgba));
      int worst = 0;
      double sum = 0;
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
          const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * kW + x) * 4;
          const TIMRGB e = expected->GetPixelAsRGB(x, y);
          for (int d : {std::abs(p[0] - e.Red), std::abs(p[1] - e.Green), std::abs(p[2] - e.Blue)}) {
            worst = std::max(worst, d);
            sum += d;
          }
          ASSERT_EQ(p[3], 255) << "opaque image, alpha at " << x << "," << y;
        }
      // ImageMagick rounds 16-bit samples to 8 bits where we take the high
      // byte, and turns CMYK into RGB with its own rounding.
      const int slack = f == im16gray || f == imRGB48 || f == imCMYK ? 2 : 0;
      // cjpeg's own file of these blocks is 9.8 off on average at quality 80.
      if (k.Lossy)
        EXPECT_LE(sum / (kW * kH * 3), 12.0);
      else
        EXPECT_LE(worst, slack);
    }
}

// An indexed PSD (one channel, 768-byte palette) gives Pillow the image's
// colours.
TEST(InteropWriters, IndexedPsdReadsInPillow) {
  TempFolder dir;
  auto blocks = Blocks();
  auto image = InFormat(*blocks, im8p);
  auto expected = InFormat(*image, im24RGB);
  const std::string file = dir / "p.psd";
  TImagingIO io;
  io.WorkBitmap()->AssignFrom(*image);
  io.SaveKindToFile(file, ioPSD);
  ASSERT_EQ(io.AbortFlag.load(), 0);
  // Debian's interpreter, where python3-pil lives.
  ASSERT_TRUE(RunCommand("/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                         "assert im.mode == \"P\"; open(sys.argv[2], \"wb\").write(im.convert(\"RGB\").tobytes())' '" +
                         file + "' '" + file + ".rgb'"));
  const std::vector<uint8_t> rgb = ReadFileBytes(file + ".rgb");
  ASSERT_EQ(rgb.size(), size_t{kW} * kH * 3);
  int bad = 0;
  for (int32_t y = 0; y < kH && bad < 3; ++y)
    for (int32_t x = 0; x < kW && bad < 3; ++x) {
      const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * kW + x) * 3;
      const TIMRGB e = expected->GetPixelAsRGB(x, y);
      if (p[0] != e.Red || p[1] != e.Green || p[2] != e.Blue) {
        ADD_FAILURE() << "colour at " << x << "," << y;
        ++bad;
      }
    }
}

// Formats that store transparency keep the alpha channel of colour and gray
// images: 8-bit alpha exactly, GIF's one transparent index for every pixel
// that is not opaque.
TEST(InteropWriters, AlphaSurvivesEveryFormatThatStoresIt) {
  wraptest::InstallCoders();
  TempFolder dir;
  auto blocks = Blocks();
  auto alphaAt = [](int32_t x, int32_t y) -> uint8_t { return x < 8 ? 0 : (y >= 24 ? 128 : 255); };
  struct AlphaKind {
    const char* Ext;
    int32_t Kind;
    bool OneBit;
  };
  const AlphaKind kinds[] = {{"png", ioPNG, false}, {"tif", ioTIFF, false}, {"tga", ioTGA, false},
                             {"gif", ioGIF, true},  {"jp2", ioJP2, false}, {"psd", ioPSD, false}};
  for (const AlphaKind& k : kinds)
    for (TIMPixelFormatKind f : {im24RGB, im8g}) {
      SCOPED_TRACE(testing::Message() << k.Ext << " format " << int(f));
      // ImageMagick keeps one alpha per gray level of a gray PSD, and these
      // blocks share levels under different alpha; the gray PSD is checked
      // with a level per pixel in InteropSemiTransparent.
      if (k.Kind == ioPSD && f == im8g) continue;
      auto image = InFormat(*blocks, f);
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) image->SetAlphaAt(x, y, alphaAt(x, y));
      auto expected = InFormat(*image, im24RGB);
      image->GetAlphaBitmap()->AllSet = false;
      TImagingIO io;
      std::vector<uint8_t> rgba;
      ASSERT_TRUE(SavedAndDecoded(io, *image, k.Kind, dir / (std::string("a.") + k.Ext), rgba));
      int bad = 0;
      for (int32_t y = 0; y < kH && bad < 3; ++y)
        for (int32_t x = 0; x < kW && bad < 3; ++x) {
          const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * kW + x) * 4;
          const uint8_t a = alphaAt(x, y);
          const uint8_t want = k.OneBit ? (a == 255 ? 255 : 0) : a;
          if (p[3] != want) {
            ADD_FAILURE() << "alpha at " << x << "," << y << ": " << int(p[3]) << " for " << int(want);
            ++bad;
          }
          const TIMRGB e = expected->GetPixelAsRGB(x, y);
          if (want == 255 && (p[0] != e.Red || p[1] != e.Green || p[2] != e.Blue)) {
            ADD_FAILURE() << "colour at " << x << "," << y;
            ++bad;
          }
        }
      // The saved image keeps its own alpha channel.
      ASSERT_TRUE(io.WorkBitmap()->HasAlphaBitmap());
      EXPECT_EQ(io.WorkBitmap()->GetAlphaAt(0, 0), 0);
    }
}

}  // namespace writers_interop_test
