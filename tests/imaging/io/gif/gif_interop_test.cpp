// GIF files checked against giflib's tools, gifsicle and ImageMagick: files
// they make read here with the same pixels, files written here read there
// with the same pixels, transparency and comments.
#include <gtest/gtest.h>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/gif/gifcodec.h"
#include "imaging/io/gif/giflzw.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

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
