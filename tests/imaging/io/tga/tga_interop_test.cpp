// Targa files checked against netpbm's ppmtotga and tgatoppm and
// ImageMagick's identify: their files read here with the same pixels, and
// ours read there the same, alpha included.
#include <gtest/gtest.h>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/tga/tgacodec.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

namespace tga_interop_test {

using namespace codec_test;

namespace {

// Our reader gives `image` from the Targa bytes.
::testing::AssertionResult ReadsAs(const std::vector<uint8_t>& bytes, TIMBitmap& image) {
  TMemoryStream s;
  LoadBytes(s, bytes);
  TIMBitmap b;
  TIOParamsVals p;
  TProgress progress;
  std::unique_ptr<TIMMask> mask;
  ReadTga(s, b, p, progress.Record, false, mask, false);
  if (progress.Failed()) return ::testing::AssertionFailure() << "read failed: " << LastIOErrorTag();
  return SameRgb(b, image);
}

}  // namespace

TEST(InteropTga, ReadsPpmtotgaFiles) {
  ASSERT_TRUE(HasTool("ppmtotga")) << "netpbm is installed by scripts/install-deps.sh";
  TScratch dir;
  auto image = MakeRgb(33, 8, Pattern);
  WriteFile(dir.File("a.ppm"), ToPpm(*image));
  for (const char* options : {"-rgb", "-rgb -norle", "-cmap", "-cmap -norle"}) {
    SCOPED_TRACE(options);
    ASSERT_TRUE(RunTool(std::string("ppmtotga ") + options + " " + dir.File("a.ppm") + " > " + dir.File("a.tga")));
    EXPECT_TRUE(ReadsAs(ReadFile(dir.File("a.tga")), *image));
  }
}

TEST(InteropTga, WrittenFilesReadInTgatoppmAndIdentify) {
  ASSERT_TRUE(HasTool("tgatoppm") && HasTool("identify"));
  TScratch dir;
  struct Case {
    int32_t spp, bps;
    bool rle, mask;
  };
  for (const Case& c : {Case{3, 8, true, false}, Case{3, 8, false, false}, Case{1, 8, true, false},
                        Case{1, 8, false, false}, Case{3, 8, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.spp << "x" << c.bps << " rle " << c.rle << " mask " << c.mask);
    auto image = MakeRgb(35, 6, Pattern);
    TIMMask mask;
    if (c.mask) {
      mask.AllocateMask(35, 6, 8);
      mask.FillWithValue(255);
      mask.SetPixel(4, 4, 0);
      mask.AllSet = false;
    }
    TIOParamsVals wp;
    wp.SamplesPerPixel = c.spp;
    wp.BitsPerSample = c.bps;
    wp.TgaCompressed = c.rle;
    wp.TgaImageId = "qrcl";
    TMemoryStream s;
    TProgress progress;
    WriteTga(s, *image, wp, progress.Record, c.mask ? &mask : nullptr);
    ASSERT_FALSE(progress.Failed());
    WriteFile(dir.File("w.tga"), BytesOf(s));
    ASSERT_TRUE(RunTool("tgatoppm " + dir.File("w.tga") + " > " + dir.File("w.ppm")));
    TNetpbm ppm;
    ASSERT_TRUE(ReadNetpbm(dir.File("w.ppm"), ppm));
    EXPECT_TRUE(SameAsNetpbm(*image, ppm));
    std::string out;
    ASSERT_TRUE(RunTool("identify -format '%w %h %A' " + dir.File("w.tga"), &out));
    EXPECT_EQ(out.substr(0, 5), "35 6 ");
    EXPECT_EQ(out.find("True") != std::string::npos || out.find("Blend") != std::string::npos, c.mask) << out;
  }
}

// Two-level and sixteen-colour images are written a byte per pixel (gray,
// and a 16-entry colour map): tgatoppm and ImageMagick refuse Targa files
// of depth 1 and 4. Our reader gives the same pixels back.
TEST(InteropTga, OneBitAndSixteenColourFilesReadElsewhere) {
  ASSERT_TRUE(HasTool("tgatoppm") && HasTool("convert"));
  TScratch dir;
  struct Case {
    int32_t bps;
    bool rle;
    uint8_t type, mapLength;
  };
  for (const Case& c : {Case{1, true, 3, 0}, Case{1, false, 3, 0}, Case{4, true, 1, 16}, Case{4, false, 1, 16}}) {
    SCOPED_TRACE(testing::Message() << c.bps << " bits, rle " << c.rle);
    auto image = c.bps == 1 ? MakeRgb(37, 9, [](int32_t x, int32_t y) {
      return (x + y) % 3 == 0 ? TIMRGB{255, 255, 255} : TIMRGB{0, 0, 0};
    })
                            : MakeRgb(37, 9, Pattern);
    TIOParamsVals wp;
    wp.SamplesPerPixel = 1;
    wp.BitsPerSample = c.bps;
    wp.TgaCompressed = c.rle;
    TMemoryStream s;
    TProgress progress;
    WriteTga(s, *image, wp, progress.Record, nullptr);
    ASSERT_FALSE(progress.Failed());
    const std::vector<uint8_t> bytes = BytesOf(s);
    EXPECT_EQ(bytes[2], c.type);
    EXPECT_EQ(bytes[5], c.mapLength);
    EXPECT_EQ(bytes[16], 8);  // bits per pixel
    WriteFile(dir.File("w.tga"), bytes);
    ASSERT_TRUE(RunTool("tgatoppm " + dir.File("w.tga") + " > " + dir.File("w.ppm")));
    TNetpbm ppm;
    ASSERT_TRUE(ReadNetpbm(dir.File("w.ppm"), ppm));
    EXPECT_TRUE(SameAsNetpbm(*image, ppm));
    ASSERT_TRUE(RunTool("convert " + dir.File("w.tga") + " -depth 8 ppm:" + dir.File("m.ppm")));
    TNetpbm magick;
    ASSERT_TRUE(ReadNetpbm(dir.File("m.ppm"), magick));
    EXPECT_TRUE(SameAsNetpbm(*image, magick));
    EXPECT_TRUE(ReadsAs(bytes, *image));
  }
}

}  // namespace tga_interop_test
