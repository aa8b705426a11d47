// Files made by outside tools load by content with no extension hint and
// give the tools' pixels; exiftool sees the IPTC merge keep the other
// Photoshop resources; ImageMagick's animated GIF composes as it shows it.
#include <gtest/gtest.h>

#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/ioguard.h"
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

// Animations whose frames are smaller than the logical screen, made by
// ImageMagick and by gifsicle: every frame composes as ImageMagick
// coalesces it (frames placed, a frame disposed to the background
// transparent), but for the screen no frame has drawn on, which
// ImageMagick shows in the background colour opaque, and the composed
// picture in that colour transparent.
TEST(InteropIOWrappers, AnimatedGifFramesComposeAsImageMagickCoalescesThem) {
  wraptest::InstallCoders();
  TempFolder dir;
  const std::string m = kMagickConvert;
  for (const char* colour : {"red", "blue", "lime", "yellow"})
    ASSERT_TRUE(RunCommand(m + " -size 5x4 xc:" + colour + " '" + dir / colour + ".gif'"));
  ASSERT_TRUE(RunCommand(m + " -size 24x16 xc:blue '" + dir / "screen.gif'"));
  struct Case {
    const char* Name;
    std::string Make;  // writes anim.gif in the folder
    int32_t Frames = 4;
  } cases[] = {
      {"ImageMagick", m + " -dispose none -page 24x16+2+2 -size 10x8 xc:red -dispose background -page 24x16+10+6"
                          " -size 6x6 xc:blue -dispose none -page 24x16+0+0 -size 4x4 xc:lime -page 24x16+20+12"
                          " -size 3x3 xc:yellow -loop 0 anim.gif"},
      // Every frame after the first with a disposal of its own: ImageMagick
      // gives a frame without one the disposal of the frame before.
      {"gifsicle", "gifsicle --logical-screen 24x16 --position 2,2 red.gif --disposal bg --position 10,6 blue.gif"
                   " --disposal asis --position 0,0 lime.gif --position 19,12 yellow.gif -o anim.gif"},
      // Disposal 3 ("restore to previous"): the next frame shows what was
      // under the frame before it was drawn (the blue screen, not the red
      // frame).
      {"gifsicle, a frame restored to the one before", "gifsicle --logical-screen 24x16 screen.gif --disposal previous"
       " --position 2,2 red.gif --disposal asis --position 10,6 lime.gif -o anim.gif", 3},
      {"gifsicle, the first frame restored", "gifsicle --logical-screen 24x16 --disposal previous --position 2,2"
       " red.gif --disposal asis --position 10,6 lime.gif --position 19,12 yellow.gif -o anim.gif", 3},
      // gifsicle widens the screen to the frames: the file's screen is made
      // 24 x 16 again, so that the red frame lies partly outside it.
      {"gifsicle, a frame partly outside the screen restored", "gifsicle screen.gif --disposal previous"
       " --position 21,14 red.gif --disposal asis --position 0,0 lime.gif -o anim.gif"
       " && printf '\\030\\000\\020\\000' | dd of=anim.gif bs=1 seek=6 conv=notrunc status=none", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(RunCommand("cd '" + dir.Path() + "' && " + c.Make));
    const std::string gif = dir / "anim.gif";
    ASSERT_TRUE(RunCommand(m + " '" + gif + "' -coalesce +adjoin -alpha on -depth 8 pam:'" + dir / "coalesced-%d.pam'"));
    for (int32_t index = 0; index < c.Frames; ++index) {
      SCOPED_TRACE(testing::Message() << "frame " << index);
      TImagingIO io;
      io.Parameters().GifImageIndex = index;
      EXPECT_EQ(io.LoadGifFromFile(gif), c.Frames);
      ASSERT_EQ(io.AbortFlag.load(), 0);
      const ToolPicture ref =
          ParseToolPicture(ReadFileBytes(dir / ("coalesced-" + std::to_string(index) + ".pam")));
      TIMBitmap& b = *io.WorkBitmap();
      ASSERT_TRUE(ref.Ok);
      ASSERT_EQ(b.Width(), ref.Width);
      ASSERT_EQ(b.Height(), ref.Height);
      ASSERT_TRUE(b.HasAlphaBitmap());
      ASSERT_EQ(ref.Alpha.size(), ref.Pixels.size());
      const TIMRGB background = io.Parameters().GifBackground;
      for (int32_t y = 0; y < ref.Height; ++y) {
        for (int32_t x = 0; x < ref.Width; ++x) {
          SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
          const size_t i = size_t(y) * size_t(ref.Width) + size_t(x);
          const uint8_t alpha = b.GetAlphaAt(x, y);
          if (ref.Alpha[i] == 0) {
            ASSERT_EQ(alpha, 0);
            continue;
          }
          ASSERT_EQ(ref.Alpha[i], 255);
          ASSERT_EQ(b.GetPixelAsRGB(x, y), ref.Pixels[i]);
          if (!(ref.Pixels[i] == background)) {
            ASSERT_EQ(alpha, 255);
          }
        }
      }
    }
  }
}

// Animations of two 4 x 4 frames declaring a large screen, made by
// ImageMagick, gifsicle and giflib: the screen is a claim on memory only,
// held to the pixel budget. On a 2000 x 2000 screen (a sticker) they read
// whole, as Pillow reads them; a 16000 x 16000 screen, a gigabyte of
// canvas that a file of a hundred bytes cannot pay for, is refused with the
// ratio note before it is asked for, and no picture is made.
TEST(InteropIOWrappers, AnimatedGifOfALargeScreenAndTinyFramesIsHeldToTheBudget) {
  wraptest::InstallCoders();
  TempFolder dir;
  const std::string m = kMagickConvert;
  const std::string small = dir / "small.gif";
  ASSERT_TRUE(RunCommand(m + " -page 24x16+0+0 -size 4x4 xc:red -page 24x16+8+8 -size 4x4 xc:blue -loop 0 '" +
                         small + "'"));
  struct Maker {
    const char* Name;
    std::string Make;  // writes OUT with a SIDE x SIDE screen
  } makers[] = {
      {"ImageMagick", m + " -page SIDExSIDE+0+0 -size 4x4 xc:red -page SIDExSIDE+8+8 -size 4x4 xc:blue"
                          " -loop 0 OUT"},
      {"gifsicle", "gifsicle --logical-screen SIDExSIDE '" + small + "' -o OUT"},
      // giflib's text form of the small one with the screen made larger.
      {"giflib", "gifbuild -d '" + small + "' | sed 's/^screen width 24$/screen width SIDE/;"
                 " s/^screen height 16$/screen height SIDE/' | gifbuild > OUT"},
  };
  for (const Maker& maker : makers) {
    for (const int32_t side : {2000, 16000}) {
      SCOPED_TRACE(testing::Message() << maker.Name << ", " << side << " x " << side);
      const std::string gif = dir / (std::string(maker.Name) + std::to_string(side) + ".gif");
      ASSERT_TRUE(RunCommand(
          wraptest::Fill(wraptest::Fill(maker.Make, "SIDE", std::to_string(side)), "OUT", "'" + gif + "'")));
      const bool refused = side == 16000;
      for (int32_t index : {0, 1}) {
        TImagingIO io;
        io.Parameters().GifImageIndex = index;
        EXPECT_EQ(io.LoadGifFromFile(gif), 2);
        EXPECT_EQ(io.AbortFlag.load(), refused ? 1 : 0);
        EXPECT_EQ(LastIOErrorTag(), refused ? "ratio" : "");
        TIMBitmap& b = *io.WorkBitmap();
        if (refused) {
          EXPECT_TRUE(b.IsEmpty());
          continue;
        }
        ASSERT_EQ(b.Width(), side);
        ASSERT_EQ(b.Height(), side);
        EXPECT_EQ(b.GetPixelAsRGB(1, 1), Rgb(255, 0, 0));
        EXPECT_EQ(b.GetAlphaAt(1, 1), 255);
        EXPECT_EQ(b.GetAlphaAt(9, 9), index == 1 ? 255 : 0);
        if (index == 1) {
          EXPECT_EQ(b.GetPixelAsRGB(9, 9), Rgb(0, 0, 255));
        }
        EXPECT_EQ(b.GetAlphaAt(side - 1, side - 1), 0);
      }
    }
  }
}

}  // namespace interop_test
