// The reader against files libtiff's tools make: every compression, strip
// and tile layout, byte order and sample layout they offer, compared pixel
// by pixel with what tifftopnm decodes from the same file.
#include <gtest/gtest.h>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/tiff/tiffread.h"
#include "imaging/io/tiff/tiffstrips.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "imaging/model/imstartup.h"
#include "tests/imaging/io/tiff/tiff_interop_support.h"
#include "tests/imaging/io/tiff/tiff_read_support.h"
#include "tests/support/temp_folder.h"

namespace tiffread_interop_test {

namespace {

struct ReadOutcome {
  bool ok = false;
  std::string error;
  int32_t imageCount = 0;
  std::unique_ptr<TIMMask> mask;
};

ReadOutcome ReadTiffFile(const std::string& path, TIMBitmap& bitmap, TTiffReadOptions options) {
  TMemoryStream s;
  s.LoadFromFile(path);
  s.SetPosition(0);
  ProgressRecord progress;
  std::atomic<uint8_t> abortFlag{0};
  progress.Aborting = &abortFlag;
  TTiffDirectories dirs;
  ReadOutcome out;
  GuardReader(progress, [&] {
    LoadTiffDirectories(s, options, dirs, progress);
    TIMMask* mask = nullptr;
    DecodeTiffImage(s, dirs, options, bitmap, out.mask, mask, progress);
  });
  out.ok = abortFlag == 0;
  out.error = LastIOErrorTag();
  out.imageCount = dirs.ImageCount;
  return out;
}

// Large*: pictures above a megabyte, whose uncompressed single strips are
// read in several bands of rows.
enum class Source { Rgb, Gray, Gray16, Gray4, Bilevel, Palette, LargeRgb, LargeBilevel };

struct Case {
  const char* name;
  Source source;
  const char* pnmtotiff;  // options of pnmtotiff
  const char* tiffcp;     // options of tiffcp ("" copies as is)
  bool native;
  // JPEG files: decoded through tiff2rgba, whose YCbCr conversion and
  // upsampling differ from libjpeg's by a few steps, and our default DCT is
  // the fast integer one.
  int tolerance = 0;
};

Pnm SourceImage(Source s) {
  switch (s) {
    case Source::Rgb: return PatternImage(61, 47, 3, 255, 1);
    case Source::Gray: return PatternImage(61, 47, 1, 255, 2);
    case Source::Gray16: return PatternImage(33, 21, 1, 65535, 3);
    case Source::Gray4: return PatternImage(45, 19, 1, 15, 4);
    case Source::Bilevel: return PatternImage(203, 61, 1, 255, 5);
    case Source::LargeRgb: return PatternImage(701, 601, 3, 255, 7);
    case Source::LargeBilevel: return PatternImage(3001, 2901, 1, 255, 8);
    case Source::Palette: {
      Pnm p = PatternImage(50, 30, 3, 255, 6);
      for (auto& v : p.samples) v = static_cast<uint16_t>(v & 0xC0);  // at most 64 colours
      return p;
    }
  }
  return {};
}

class InteropTiffRead : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { StartupImagingModel(); }
};

TEST_P(InteropTiffRead, PixelsMatchTifftopnm) {
  REQUIRE_TOOLS("tiffcp", "tifftopnm", "pnmtotiff");
  const Case& c = GetParam();
  TempFolder dir;
  const Pnm src = SourceImage(c.source);
  const bool bilevel = c.source == Source::Bilevel || c.source == Source::LargeBilevel;
  WritePnm(dir / "src.pnm", src, bilevel);
  ASSERT_TRUE(RunTool(std::string("pnmtotiff ") + c.pnmtotiff + " " + (dir / "src.pnm") + " > " + (dir / "a.tif")));
  std::string file = dir / "a.tif";
  if (std::string(c.tiffcp) != "") {
    ASSERT_TRUE(RunTool(std::string("tiffcp ") + c.tiffcp + " " + file + " " + (dir / "b.tif")));
    file = dir / "b.tif";
  }
  // tifftopnm cannot read YCbCr: JPEG files go through tiff2rgba first.
  std::string plain = file;
  if (c.tolerance > 0) {
    REQUIRE_TOOLS("tiff2rgba");
    ASSERT_TRUE(RunTool("tiff2rgba -n " + file + " " + (dir / "rgba.tif")));
    plain = dir / "rgba.tif";
  }
  ASSERT_TRUE(RunTool("tifftopnm " + plain + " > " + (dir / "ref.pnm")));
  Pnm ref;
  ASSERT_TRUE(ReadPnm(dir / "ref.pnm", ref));
  TIMBitmap bitmap;
  TTiffReadOptions options;
  options.NativePixelFormat = c.native;
  const ReadOutcome r = ReadTiffFile(file, bitmap, options);
  ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
  // tifftopnm keeps only 8 bits of 16-bit samples (it writes the high byte
  // twice); those files hold the source's samples unchanged.
  ExpectSamePixels(bitmap, c.source == Source::Gray16 ? src : ref, c.name, c.tolerance);
  if (c.native && c.source == Source::Gray16) {
    EXPECT_EQ(bitmap.CurrentPixelFormat(), im16gray);
  }
  if (std::string(c.tiffcp).find("-t") != std::string::npos) {
    // Tiles fill parts of rows: a bitmap kept in a temporary file must get
    // every tile of a row.
    TIMBitmap onDisk;
    onDisk.FileStorageThreshold = 0;
    const ReadOutcome d = ReadTiffFile(file, onDisk, options);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(onDisk.Location(), imTempFile);
    ExpectSamePixels(onDisk, ref, std::string(c.name) + " (temporary file)", c.tolerance);
  }
  if (bilevel) {
    EXPECT_EQ(bitmap.CurrentPixelFormat(), im1g);
  }
}

const Case kCases[] = {
    {"rgb_none", Source::Rgb, "-truecolor", "-c none", false},
    {"rgb_lzw", Source::Rgb, "-truecolor", "-c lzw", false},
    {"rgb_lzw_predictor", Source::Rgb, "-truecolor", "-c lzw:2", false},
    {"rgb_zip", Source::Rgb, "-truecolor", "-c zip", false},
    {"rgb_zip_predictor", Source::Rgb, "-truecolor", "-c zip:2", false},
    {"rgb_packbits", Source::Rgb, "-truecolor", "-c packbits", false},
    {"rgb_planar_none", Source::Rgb, "-truecolor", "-p separate -c none", false},
    {"rgb_planar_lzw", Source::Rgb, "-truecolor", "-p separate -c lzw:2", false},
    {"rgb_tiles_lzw", Source::Rgb, "-truecolor", "-t -w 16 -l 16 -c lzw", false},
    {"rgb_tiles_none", Source::Rgb, "-truecolor", "-t -w 32 -l 32 -c none", false},
    {"rgb_strips_packbits", Source::Rgb, "-truecolor", "-r 7 -c packbits", false},
    {"rgb_bigendian_lzw", Source::Rgb, "-truecolor", "-B -c lzw:2", false},
    {"rgb_bigendian_zip_tiles", Source::Rgb, "-truecolor", "-B -t -w 16 -l 32 -c zip", false},
    {"gray_none", Source::Gray, "", "-c none", false},
    {"gray_native_lzw", Source::Gray, "", "-c lzw:2", true},
    {"gray_zip", Source::Gray, "", "-c zip", false},
    {"gray_packbits_strips", Source::Gray, "", "-r 3 -c packbits", true},
    {"gray_bigendian_tiles", Source::Gray, "", "-B -t -w 32 -l 16 -c lzw", false},
    {"gray16_native_none", Source::Gray16, "", "-c none", true},
    {"gray16_native_lzw_predictor", Source::Gray16, "", "-c lzw:2", true},
    {"gray16_native_zip_bigendian", Source::Gray16, "", "-B -c zip:2", true},
    {"gray16_bytes", Source::Gray16, "", "-c none", false},
    {"gray4_none", Source::Gray4, "", "", false},
    {"gray4_lzw", Source::Gray4, "", "-c lzw", true},
    {"bilevel_none", Source::Bilevel, "", "-c none", false},
    {"bilevel_packbits", Source::Bilevel, "", "-c packbits", false},
    {"bilevel_lzw", Source::Bilevel, "", "-c lzw", false},
    {"bilevel_g3", Source::Bilevel, "", "-c g3", false},
    {"bilevel_g3_2d", Source::Bilevel, "", "-c g3:2d", false},
    {"bilevel_g4", Source::Bilevel, "", "-c g4", false},
    {"bilevel_g4_strips", Source::Bilevel, "", "-r 5 -c g4", false},
    {"bilevel_g3_lsb", Source::Bilevel, "", "-f lsb2msb -c g3:2d", false},
    {"bilevel_g4_bigendian", Source::Bilevel, "", "-B -c g4", false},
    {"bilevel_minisblack_none", Source::Bilevel, "-minisblack", "-c none", false},
    {"bilevel_minisblack_g4", Source::Bilevel, "-minisblack", "-c g4", false},
    {"bilevel_minisblack_g3", Source::Bilevel, "-minisblack", "-c g3", false},
    {"palette_none", Source::Palette, "", "-c none", false},
    {"palette_native_lzw", Source::Palette, "", "-c lzw", true},
    {"palette_packbits", Source::Palette, "", "-c packbits", false},
    {"rgb_jpeg_ycbcr", Source::Rgb, "-truecolor", "-r 48 -c jpeg", false, 8},
    {"rgb_jpeg_raw_rgb", Source::Rgb, "-truecolor", "-r 48 -c jpeg:r", false, 3},
    {"rgb_jpeg_tiles", Source::Rgb, "-truecolor", "-t -w 16 -l 16 -c jpeg", false, 8},
    {"rgb_jpeg_strips", Source::Rgb, "-truecolor", "-r 16 -c jpeg", false, 8},
    {"gray_jpeg", Source::Gray, "", "-r 16 -c jpeg", true, 3},
    {"gray_jpeg_one_strip", Source::Gray, "", "-r 64 -c jpeg", false, 3},
    {"gray_jpeg_one_strip_native", Source::Gray, "", "-r 64 -c jpeg", true, 3},
    {"large_rgb_one_strip_none", Source::LargeRgb, "-truecolor", "-r 601 -c none", false},
    {"large_rgb_planar_one_strip_none", Source::LargeRgb, "-truecolor", "-p separate -r 601 -c none", false},
    {"large_rgb_bigendian_strips_none", Source::LargeRgb, "-truecolor", "-B -r 500 -c none", false},
    {"large_bilevel_one_strip_none", Source::LargeBilevel, "", "-r 2901 -c none", false},
};

INSTANTIATE_TEST_SUITE_P(Files, InteropTiffRead, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

TEST(InteropTiffMetadata, ExiftoolTagsReachOurFields) {
  REQUIRE_TOOLS("pnmtotiff", "exiftool");
  TempFolder dir;
  WritePnm(dir / "src.pnm", PatternImage(20, 10, 3, 255, 31));
  ASSERT_TRUE(RunTool("pnmtotiff -truecolor " + (dir / "src.pnm") + " > " + (dir / "a.tif")));
  ASSERT_TRUE(RunTool("exiftool -q -overwrite_original -Make=Foo -Model='Bar 2' -Artist=Me -Orientation#=6 "
                      "-XResolution=240 -YResolution=240 -ResolutionUnit=inches "
                      "-ExposureTime=0.01 -FNumber=4 -ISO=800 -DateTimeOriginal='2023:05:06 07:08:09' "
                      "-GPSLatitude=48.5 -GPSLatitudeRef=N -GPSAltitude=123.5 -XPTitle='Wide title' " +
                      (dir / "a.tif")));
  TMemoryStream s;
  s.LoadFromFile(dir / "a.tif");
  s.SetPosition(0);
  TIOParamsVals p;
  TIMBitmap bitmap;
  const TiffReadBack r = ReadTiffBack(s, p, &bitmap);
  ASSERT_TRUE(r.ok) << r.tag;
  EXPECT_EQ(p.ExifHasExifData, 1);
  EXPECT_EQ(p.ExifMake, "Foo");
  EXPECT_EQ(p.ExifModel, "Bar 2");
  EXPECT_EQ(p.ExifArtist, "Me");
  EXPECT_EQ(p.TiffOrientation, 6);
  EXPECT_EQ(p.DpiX, 240);
  EXPECT_NEAR(p.ExifExposureTime, 0.01, 1e-9);
  EXPECT_NEAR(p.ExifFNumber, 4, 1e-9);
  EXPECT_EQ(p.ExifISOSpeedRatings[0], 800);
  EXPECT_EQ(p.ExifDateTimeOriginal, "2023:05:06 07:08:09");
  EXPECT_NEAR(p.ExifGPSLatitude[0], 48, 1e-9);
  EXPECT_NEAR(p.ExifGPSLatitude[1], 30, 1e-9);
  EXPECT_EQ(p.ExifGPSLatitudeRef.substr(0, 1), "N");
  EXPECT_NEAR(p.ExifGPSAltitude, 123.5, 1e-9);
  EXPECT_EQ(p.ExifXPTitle, "Wide title");
  EXPECT_EQ(bitmap.Width(), 20);
}

}  // namespace

}  // namespace tiffread_interop_test
