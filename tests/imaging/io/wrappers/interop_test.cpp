// Files made by outside tools load by content with no extension hint and
// give the tools' pixels; exiftool sees the IPTC merge keep the other
// Photoshop resources; ImageMagick's animated GIF composes as it shows it.
#include <gtest/gtest.h>

#include "imaging/io/iofilekinds.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace interop_test {

namespace {

std::unique_ptr<TIMBitmap> Reference() {
  return MakeRgb(24, 16, [](int32_t x, int32_t y) {
    const int block = (x / 8) + 3 * (y / 8);
    static const TIMRGB colours[] = {Rgb(0, 0, 0),   Rgb(255, 0, 0), Rgb(0, 255, 0),
                                     Rgb(0, 0, 255), Rgb(255, 255, 255), Rgb(255, 255, 0)};
    return colours[block % 6];
  });
}

}  // namespace

TEST(InteropIOWrappers, ToolFilesLoadByDetectedContent) {
  wraptest::InstallCoders();
  TempFolder dir;
  auto reference = Reference();
  const std::string ppm = dir / "ref.ppm";
  WriteFileBytes(ppm, PpmOf(*reference));
  struct Case {
    const char* Command;  // makes OUT from ref.ppm
    int32_t Kind;
    bool Lossy;
  } cases[] = {
      {"convert-im6.q16 REF -compress lzw tiff:OUT", ioTIFF, false},
      {"convert-im6.q16 REF gif:OUT", ioGIF, false},
      {"convert-im6.q16 REF png:OUT", ioPNG, false},
      {"convert-im6.q16 REF bmp3:OUT", ioBMP, false},
      {"convert-im6.q16 REF pcx:OUT", ioPCX, false},
      {"convert-im6.q16 REF dcx:OUT", ioDCX, false},
      {"pnmtopng REF > OUT", ioPNG, false},
      {"ppmtopcx REF > OUT", ioPCX, false},
      {"pnmtotiff REF > OUT", ioTIFF, false},
      {"ppm2tiff -c lzw REF OUT", ioTIFF, false},
      {"cjpeg -quality 95 REF > OUT", ioJPEG, true},
      {"cp REF OUT", ioPXM, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Command);
    const std::string out = dir / ("made" + std::to_string(n++));
    std::string cmd = c.Command;
    cmd.replace(cmd.find("REF"), 3, "'" + ppm + "'");
    cmd.replace(cmd.find("OUT"), 3, "'" + out + "'");
    ASSERT_TRUE(RunCommand(cmd));
    TImagingIO io;
    io.LoadFileDetected(out);
    EXPECT_EQ(io.AbortFlag.load(), 0);
    EXPECT_EQ(io.Parameters().FileKind, c.Kind);
    wraptest::ExpectSamePicture(*reference, *io.WorkBitmap(), c.Lossy);
  }
}

TEST(InteropIOWrappers, ExiftoolSeesTheIptcMergeKeepTheOtherResources) {
  TempFolder dir;
  auto reference = Reference();
  WriteFileBytes(dir / "ref.ppm", PpmOf(*reference));
  const std::string src = dir / "src.jpg";
  ASSERT_TRUE(RunCommand("cjpeg '" + dir / "ref.ppm" + "' > '" + src + "'"));
  ASSERT_TRUE(RunCommand("exiftool -q -overwrite_original -Photoshop:URL=http://example.invalid/ "
                         "-Photoshop:XResolution=72 -Photoshop:YResolution=72 -IPTC:ObjectName=old '" + src + "'"));
  TImagingIO io;
  io.LoadFileByExtension(src);
  ASSERT_EQ(io.AbortFlag.load(), 0);
  io.Parameters().IptcRecords.Clear();
  io.Parameters().IptcRecords.AddRecord(2, 5, "fresh", 5);
  io.SaveFileByExtension(dir / "out.jpg");
  ASSERT_EQ(io.AbortFlag.load(), 0);
  const std::string tags =
      CommandOutput("exiftool -s -s -s -Photoshop:URL -IPTC:ObjectName '" + dir / "out.jpg" + "'");
  EXPECT_EQ(tags, "http://example.invalid/\nfresh\n");
}

TEST(InteropIOWrappers, AnimatedGifComposesOnTheLogicalScreen) {
  wraptest::InstallCoders();
  TempFolder dir;
  const std::string gif = dir / "anim.gif";
  // 8 x 8 screen; frame 0 red 4 x 4 at (2,2) restored to background; frame
  // 1 blue 2 x 2 at (0,0).
  ASSERT_TRUE(RunCommand("convert-im6.q16 -dispose background -page 8x8+2+2 -size 4x4 xc:red "
                         "-dispose none -page 8x8+0+0 -size 2x2 xc:blue -loop 0 '" + gif + "'"));
  TImagingIO io;
  io.Parameters().GifImageIndex = 0;
  EXPECT_EQ(io.LoadGifFromFile(gif), 2);
  TIMBitmap& b = *io.WorkBitmap();
  ASSERT_EQ(b.Width(), 8);
  ASSERT_EQ(b.Height(), 8);
  EXPECT_EQ(b.GetPixelAsRGB(3, 3), Rgb(255, 0, 0));
  ASSERT_TRUE(b.HasAlphaBitmap());
  EXPECT_EQ(b.GetAlphaBitmap()->GetPixelAsRGB(3, 3).Red, 255);
  EXPECT_EQ(b.GetAlphaBitmap()->GetPixelAsRGB(0, 0).Red, 0);
  io.Parameters().GifImageIndex = 1;
  io.LoadGifFromFile(gif);
  EXPECT_EQ(b.GetPixelAsRGB(0, 0), Rgb(0, 0, 255));
  // Frame 0's area was restored to background: transparent.
  EXPECT_EQ(b.GetAlphaBitmap()->GetPixelAsRGB(3, 3).Red, 0);
  EXPECT_EQ(io.Parameters().GifAction, 2);
  EXPECT_EQ(io.Parameters().GifXPos, 0);
  EXPECT_EQ(io.Parameters().GifImageIndex, 1);
}

}  // namespace interop_test
