// Layouts whose pixels the readers must get right where the file says what
// it means: sample layouts, bit orders, alpha that is stored premultiplied
// or in a mask, transparent colours. Each file is made by an outside tool
// (or written here byte by byte where no tool writes that layout), loaded by
// content, and compared with ImageMagick's or Pillow's decode of the same
// file, one table per format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "imaging/io/imagingio.h"
#include "imaging/io/iofilekinds.h"
#include "tests/imaging/io/codec_test_support.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace reader_pixels_interop_test {

namespace {

constexpr int32_t kSide = 32;

TIMRGB SourceColour(int32_t x, int32_t y) {
  return Rgb(uint8_t(x * 255 / (kSide - 1)), uint8_t((x / 4 + y / 4) % 2 ? 210 : 30), uint8_t((x * y + 7 * y) % 251));
}
// A soft edge: every alpha from opaque to transparent, plus whole opaque
// and transparent rows.
uint8_t SourceAlpha(int32_t x, int32_t y) {
  if (y < 2) return 255;
  if (y >= kSide - 2) return 0;
  return uint8_t((x * 8 + y * 3) % 256);
}

// Pillow's decode as RGBA, written as a PAM for the comparison.
constexpr const char* kPillow =
    "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGBA'); "
    "open(sys.argv[2], 'wb').write(b'P7\\nWIDTH %d\\nHEIGHT %d\\nDEPTH 4\\nMAXVAL 255\\nTUPLTYPE RGB_ALPHA\\nENDHDR\\n'"
    " % im.size + im.tobytes())\" '{OUT}' '{REF}'";

struct TCase {
  const char* Name;
  // Shell command, run in the test's folder, that makes {OUT} from the
  // sources ({RGB} rgb.ppm, {RGBA} rgba.png, {PAM} the same as PAM); empty
  // when `Write` makes the file.
  const char* Make;
  int32_t Kind;
  // The reference decode: a command ({OUT}, {REF}), "" for ImageMagick's,
  // or kPillow.
  const char* Reference;
  int Tolerance;
  std::function<Bytes()> Write = nullptr;
};

class InteropReaderPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    wraptest::InstallCoders();
    auto colour = MakeRgb(kSide, kSide, SourceColour);
    std::vector<uint8_t> alpha;
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide; ++x) alpha.push_back(SourceAlpha(x, y));
    WriteFileBytes(dir / "rgb.ppm", PpmOf(*colour));
    WriteFileBytes(dir / "rgba.pam", PamOf(*colour, alpha));
    ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " '" + dir / "rgba.pam" + "' png32:'" + dir / "rgba.png" + "'"));
  }

  // Makes each case's file, loads it by content and compares it with the
  // reference decode.
  void ExpectAsTheToolsShowThem(const std::vector<TCase>& cases) {
    using wraptest::Fill;
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Name);
      const std::string out = dir / (std::string(c.Name) + ".file");
      if (c.Write) {
        WriteFileBytes(out, c.Write());
      } else {
        std::string make = Fill(Fill(c.Make, "{RGB}", dir / "rgb.ppm"), "{RGBA}", dir / "rgba.png");
        make = Fill(Fill(make, "{PAM}", dir / "rgba.pam"), "{OUT}", out);
        ASSERT_TRUE(RunCommand("cd '" + dir.Path() + "' && " + make)) << make;
      }
      const ToolPicture ref = wraptest::ToolReference(c.Reference, out, dir / "ref.pam");
      TImagingIO io;
      io.LoadFileDetected(out);
      EXPECT_EQ(io.AbortFlag.load(), 0);
      EXPECT_EQ(io.Parameters().FileKind, c.Kind);
      wraptest::ExpectToolPicture(*io.WorkBitmap(), ref, c.Tolerance);
    }
  }

  TempFolder dir;
};

}  // namespace

TEST_F(InteropReaderPixels, Tiff) {
  // 16-bit samples keep their high byte, ImageMagick rounds: 1 apart.
  ExpectAsTheToolsShowThem({
      {"rgb16_planar_zip", "convert-im6.q16 {RGB} -depth 16 -interlace plane tiff:{OUT}", ioTIFF, "", 1},
      {"rgba16_planar_none", "convert-im6.q16 {RGBA} -depth 16 -interlace plane -compress none tiff:{OUT}", ioTIFF,
       "", 1},
      {"rgba8_planar_lzw", "convert-im6.q16 {RGBA} -interlace plane -compress lzw tiff:{OUT}", ioTIFF, "", 0},
      {"rgba16", "convert-im6.q16 {RGBA} -depth 16 tiff:{OUT}", ioTIFF, "", 1},
      {"gray_alpha16", "convert-im6.q16 {RGBA} -colorspace gray -depth 16 tiff:{OUT}", ioTIFF, "", 1},
      {"rgba_associated", "convert-im6.q16 {RGBA} -define tiff:alpha=associated tiff:{OUT}", ioTIFF, "", 1},
      {"rgba16_associated", "convert-im6.q16 {RGBA} -depth 16 -define tiff:alpha=associated tiff:{OUT}", ioTIFF, "",
       1},
      // The first pixel in the low bit of each byte, in every depth and
      // scheme that has no bit order of its own.
      {"gray4_lsb_none", "convert-im6.q16 {RGB} -colorspace gray -depth 4 t.tif && tiffcp -f lsb2msb -c none t.tif {OUT}",
       ioTIFF, "", 0},
      {"gray2_lsb_lzw", "convert-im6.q16 {RGB} -colorspace gray -depth 2 t.tif && tiffcp -f lsb2msb -c lzw t.tif {OUT}",
       ioTIFF, "", 0},
      {"gray4_lsb_zip", "convert-im6.q16 {RGB} -colorspace gray -depth 4 t.tif && tiffcp -f lsb2msb -c zip t.tif {OUT}",
       ioTIFF, "", 0},
      {"gray8_lsb_packbits",
       "convert-im6.q16 {RGB} -colorspace gray t.tif && tiffcp -f lsb2msb -c packbits t.tif {OUT}", ioTIFF, "", 0},
      {"rgb_lsb_lzw", "convert-im6.q16 {RGB} t.tif && tiffcp -f lsb2msb -c lzw:2 t.tif {OUT}", ioTIFF, "", 0},
      {"bilevel_lsb_lzw",
       "convert-im6.q16 {RGB} -monochrome -depth 1 t.tif && tiffcp -f lsb2msb -c lzw t.tif {OUT}", ioTIFF, "", 0},
  });
}

}  // namespace reader_pixels_interop_test
