// GIF files checked against giflib's tools, gifsicle and ImageMagick: files
// they make read here with the same pixels, files written here read there
// with the same pixels, transparency and comments.
#include <gtest/gtest.h>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/gif/gifcodec.h"
#include "imaging/io/gif/giflzw.h"
#include "imaging/io/gif/writerimage.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

namespace gif_interop_test {

using namespace codec_test;

namespace {

bool ReadGifFile(const std::string& path, TIMBitmap& b, TIOParamsVals& p, std::unique_ptr<TIMMask>& mask,
                 int32_t index = 0) {
  TMemoryStream s;
  LoadBytes(s, ReadFile(path));
  TProgress progress;
  int32_t count = 0;
  p.GifImageIndex = index;
  p.GifLzwDecompress = GifLzwDecode;
  GifReadStream(s, b, count, p, progress.Record, false, mask, false);
  return !progress.Failed();
}

}  // namespace

TEST(InteropGif, ReadsImageMagickFiles) {
  ASSERT_TRUE(HasTool("convert")) << "imagemagick is installed by scripts/install-deps.sh";
  TScratch dir;
  auto image = MakeRgb(37, 23, Pattern);
  WriteFile(dir.File("a.ppm"), ToPpm(*image));
  for (const char* options : {"", "-interlace GIF"}) {
    SCOPED_TRACE(options);
    ASSERT_TRUE(RunTool("convert " + dir.File("a.ppm") + " " + options + " " + dir.File("a.gif")));
    TIMBitmap b;
    TIOParamsVals p;
    std::unique_ptr<TIMMask> mask;
    ASSERT_TRUE(ReadGifFile(dir.File("a.gif"), b, p, mask)) << LastIOErrorTag();
    EXPECT_TRUE(SameRgb(b, *image));
    EXPECT_EQ(p.GifInterlaced, std::string(options).empty() ? 0 : 1);
  }
}

TEST(InteropGif, FramesJoinedByGifsicle) {
  ASSERT_TRUE(HasTool("gifsicle") && HasTool("convert"));
  TScratch dir;
  auto first = MakeRgb(8, 6, Pattern);
  auto second = MakeRgb(8, 6, [](int32_t x, int32_t y) { return Pattern(y, x); });
  WriteFile(dir.File("1.ppm"), ToPpm(*first));
  WriteFile(dir.File("2.ppm"), ToPpm(*second));
  ASSERT_TRUE(RunTool("convert " + dir.File("1.ppm") + " " + dir.File("1.gif")));
  ASSERT_TRUE(RunTool("convert " + dir.File("2.ppm") + " " + dir.File("2.gif")));
  ASSERT_TRUE(RunTool("gifsicle --delay 25 " + dir.File("1.gif") + " " + dir.File("2.gif") + " " + dir.File("1.gif") +
                  " -o " + dir.File("all.gif")));
  TIMBitmap b;
  TIOParamsVals p;
  std::unique_ptr<TIMMask> mask;
  ASSERT_TRUE(ReadGifFile(dir.File("all.gif"), b, p, mask, 1)) << LastIOErrorTag();
  EXPECT_EQ(p.GifImageCount, 3);
  EXPECT_EQ(p.GifDelayTime, 25);
  EXPECT_TRUE(SameRgb(b, *second));
}

TEST(InteropGif, WrittenFilesReadInGiflibAndGifsicle) {
  ASSERT_TRUE(HasTool("gif2rgb") && HasTool("giftext") && HasTool("gifsicle"))
      << "giflib-tools and gifsicle are installed by scripts/install-deps.sh";
  TScratch dir;
  auto image = MakeRgb(29, 17, Pattern);
  image->GetAlphaBitmap()->RowPointer(4)[9] = 0;
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    TIOParamsVals wp;
    wp.BitsPerSample = 8;
    wp.GifInterlaced = interlaced;
    wp.GifDelayTime = 40;
    wp.GifLzwCompress = GifLzwEncode;
    wp.GifComments.Add("written by qrcl");
    TProgress progress;
    ASSERT_TRUE(GifWriteFile(dir.File("w.gif"), *image, wp, progress.Record));
    std::string text;
    ASSERT_TRUE(RunTool("giftext " + dir.File("w.gif"), &text));
    EXPECT_NE(text.find("Transparency on: yes"), std::string::npos) << text;
    EXPECT_NE(text.find("Transparent Index: 255"), std::string::npos);
    EXPECT_NE(text.find("DelayTime: 40"), std::string::npos);
    EXPECT_NE(text.find(interlaced ? "Image is Interlaced" : "Image is Non Interlaced"), std::string::npos);
    EXPECT_NE(text.find("GIF file terminated normally"), std::string::npos);
    std::string info;
    ASSERT_TRUE(RunTool("gifsicle --info " + dir.File("w.gif"), &info));
    EXPECT_NE(info.find("transparent 255"), std::string::npos) << info;
    EXPECT_NE(info.find("written by qrcl"), std::string::npos);
    EXPECT_NE(info.find(interlaced ? "interlaced" : "29x17"), std::string::npos);
    ASSERT_TRUE(RunTool("gif2rgb -1 -o " + dir.File("w.rgb") + " " + dir.File("w.gif")));
    const std::vector<uint8_t> rgb = ReadFile(dir.File("w.rgb"));
    ASSERT_EQ(rgb.size(), 29u * 17 * 3);
    for (int32_t y = 0; y < 17; ++y)
      for (int32_t x = 0; x < 29; ++x) {
        if (x == 9 && y == 4) continue;  // the transparent pixel
        const uint8_t* s = rgb.data() + (static_cast<size_t>(y) * 29 + x) * 3;
        const TIMRGB c = PixelOf(*image, x, y);
        ASSERT_TRUE(s[0] == c.Red && s[1] == c.Green && s[2] == c.Blue) << x << "," << y;
      }
  }
}

namespace {

// A copy of `source` in `format`, alpha channel included (the source keeps
// its own).
std::unique_ptr<TIMBitmap> InFormat(TIMBitmap& source, TIMPixelFormatKind format) {
  if (format != source.GetPixelFormat()) return ConvertedCopy(source, format);
  auto b = std::make_unique<TIMBitmap>();
  b->AssignFrom(source);
  return b;
}

// gif2rgb's decode of a file, or empty when giflib refuses it.
std::vector<uint8_t> Gif2Rgb(const TScratch& dir, const std::string& gif) {
  if (!RunTool("gif2rgb -1 -o " + dir.File("w.rgb") + " " + gif)) return {};
  return ReadFile(dir.File("w.rgb"));
}

}  // namespace

// Every layout the writer is handed reads in giflib with the colours the
// image has as 24-bit colour (a few colours each, so the palette holds them
// exactly); gray images keep all 256 levels through a gray palette. No
// comment is written when there is none: giflib refuses an empty comment
// extension.
TEST(InteropGif, EveryPixelFormatReadsInGiflib) {
  ASSERT_TRUE(HasTool("gif2rgb") && HasTool("giftext"));
  TScratch dir;
  const auto colours = MakeRgb(23, 11, Pattern);
  const auto ramp = MakeRgb(16, 16, [](int32_t x, int32_t y) {
    const auto g = static_cast<uint8_t>(y * 16 + x);
    return TIMRGB{g, g, g};
  });
  struct Case {
    const char* name;
    TIMPixelFormatKind format;
    bool gray;  // the 256-level ramp rather than the six colours
  };
  for (const Case& c : {Case{"rgb", im24RGB, false}, Case{"gray ramp", im8g, true}, Case{"gray16 ramp", im16gray, true},
                        Case{"palette", im8p, false}, Case{"rgb48", imRGB48, false}, Case{"rgbx", im32RGBX, false},
                        Case{"cmyk", imCMYK, false}, Case{"two-level", im1g, false}}) {
    SCOPED_TRACE(c.name);
    TIMBitmap& base = c.gray ? *ramp : *colours;
    auto image = InFormat(base, c.format);
    auto expected = InFormat(*image, im24RGB);
    TIOParamsVals wp;
    wp.BitsPerSample = 8;
    wp.GifLzwCompress = GifLzwEncode;
    TProgress progress;
    ASSERT_TRUE(GifWriteFile(dir.File("w.gif"), *image, wp, progress.Record)) << LastIOErrorTag();
    const std::vector<uint8_t> bytes = ReadFile(dir.File("w.gif"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[bytes.size() - 2], 0) << "the image data ends right before the trailer";
    std::string text;
    EXPECT_TRUE(RunTool("giftext " + dir.File("w.gif"), &text));
    EXPECT_NE(text.find("GIF file terminated normally"), std::string::npos) << text;
    const std::vector<uint8_t> rgb = Gif2Rgb(dir, dir.File("w.gif"));
    ASSERT_EQ(rgb.size(), static_cast<size_t>(base.Width()) * base.Height() * 3);
    for (int32_t y = 0; y < base.Height(); ++y)
      for (int32_t x = 0; x < base.Width(); ++x) {
        const uint8_t* s = rgb.data() + (static_cast<size_t>(y) * base.Width() + x) * 3;
        const TIMRGB e = PixelOf(*expected, x, y);
        ASSERT_TRUE(s[0] == e.Red && s[1] == e.Green && s[2] == e.Blue) << x << "," << y;
      }
  }
}

// A gray image with an alpha channel keeps its transparency (through the
// colour path, one entry kept for the transparent index).
TEST(InteropGif, GrayWithAlphaKeepsItsTransparentPixels) {
  ASSERT_TRUE(HasTool("giftext"));
  TScratch dir;
  auto colours = MakeRgb(12, 7, Pattern);
  auto image = InFormat(*colours, im8g);
  image->GetAlphaBitmap()->RowPointer(3)[5] = 0;
  TIOParamsVals wp;
  wp.BitsPerSample = 8;
  wp.GifLzwCompress = GifLzwEncode;
  TProgress progress;
  ASSERT_TRUE(GifWriteFile(dir.File("a.gif"), *image, wp, progress.Record));
  std::string text;
  ASSERT_TRUE(RunTool("giftext " + dir.File("a.gif"), &text));
  EXPECT_NE(text.find("Transparency on: yes"), std::string::npos) << text;
  TIMBitmap b;
  TIOParamsVals p;
  std::unique_ptr<TIMMask> mask;
  ASSERT_TRUE(ReadGifFile(dir.File("a.gif"), b, p, mask));
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetPixel(5, 3), 0);
  EXPECT_EQ(mask->GetPixel(6, 3), 255);
}

}  // namespace gif_interop_test
