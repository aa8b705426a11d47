// The reader against files libtiff's tools make: every compression, strip
// and tile layout, byte order and sample layout they offer, compared pixel
// by pixel with what tifftopnm decodes from the same file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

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

// A classic little-endian TIFF of one image laid out again with its
// directory first: header, directory, the values kept outside it, then the
// strips or tiles in their order. libtiff writes the directory last, where
// a file cut short loses it; a file whose directory comes first loses image
// data instead.
std::vector<uint8_t> DirectoryFirst(const std::vector<uint8_t>& in) {
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(in[at] | in[at + 1] << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  auto put16 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
  };
  EXPECT_EQ(in[0], 'I');
  const size_t ifd = u32(4);
  const uint32_t n = u16(ifd);
  auto typeBytes = [](uint32_t type) -> uint32_t {
    switch (type) {
      case 3: case 8: return 2;
      case 4: case 9: case 11: return 4;
      case 5: case 10: case 12: return 8;
      default: return 1;
    }
  };
  std::vector<uint8_t> out(in.begin(), in.begin() + 8);
  put32(out, 4, 8);
  const size_t dir = out.size();
  out.insert(out.end(), in.begin() + static_cast<long>(ifd), in.begin() + static_cast<long>(ifd + 2 + 12 * n));
  out.insert(out.end(), {0, 0, 0, 0});  // no next directory
  // Values kept outside the directory.
  for (uint32_t i = 0; i < n; ++i) {
    const size_t e = ifd + 2 + 12 * i;
    const uint32_t bytes = typeBytes(u16(e + 2)) * u32(e + 4);
    if (bytes <= 4) continue;
    if (out.size() % 2) out.push_back(0);
    put32(out, dir + 2 + 12 * i + 8, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), in.begin() + u32(e + 8), in.begin() + u32(e + 8) + bytes);
  }
  // The blocks, their offsets rewritten where the directory keeps them now.
  auto entry = [&](uint32_t tag) -> size_t {
    for (uint32_t i = 0; i < n; ++i)
      if (static_cast<uint32_t>(out[dir + 2 + 12 * i] | out[dir + 3 + 12 * i] << 8) == tag) return dir + 2 + 12 * i;
    return 0;
  };
  const bool tiled = entry(324) != 0;
  const size_t offsets = entry(tiled ? 324 : 273);
  const size_t counts = entry(tiled ? 325 : 279);
  const uint32_t blocks =
      static_cast<uint32_t>(out[offsets + 4] | out[offsets + 5] << 8 | out[offsets + 6] << 16 | out[offsets + 7] << 24);
  const auto value = [&](const std::vector<uint8_t>& b, size_t e, uint32_t k) -> size_t {
    const uint32_t size = typeBytes(b[e + 2] | b[e + 3] << 8);
    const size_t at = blocks * size <= 4 ? e + 8 + k * size : (b[e + 8] | b[e + 9] << 8 | b[e + 10] << 16 |
                                                                   static_cast<size_t>(b[e + 11]) << 24) + k * size;
    return at;
  };
  for (uint32_t k = 0; k < blocks; ++k) {
    const size_t offsetAt = value(out, offsets, k);
    const size_t countAt = value(out, counts, k);
    const bool shortCounts = (out[counts + 2] | out[counts + 3] << 8) == 3;
    const uint32_t size = shortCounts ? (out[countAt] | out[countAt + 1] << 8)
                                      : static_cast<uint32_t>(out[countAt] | out[countAt + 1] << 8 |
                                                              out[countAt + 2] << 16 | out[countAt + 3] << 24);
    const uint32_t from = static_cast<uint32_t>(out[offsetAt] | out[offsetAt + 1] << 8 | out[offsetAt + 2] << 16 |
                                                out[offsetAt + 3] << 24);
    const uint32_t to = static_cast<uint32_t>(out.size());
    out.insert(out.end(), in.begin() + from, in.begin() + from + size);
    put32(out, offsetAt, to);
  }
  return out;
}

struct CutCase {
  const char* name;
  const char* tiffcp;  // layout options of tiffcp
  int32_t permille;    // data cut off the end, in thousandths
  bool loads;
};

// An uncompressed picture above a megabyte whose file ends early loads as
// the other uncompressed formats do while at most an eighth of its data is
// missing: the rows the data reach as libtiff reads them, the rest blank,
// and a damage note. With more missing it is refused for its data.
TEST(InteropTiffCut, UncompressedDataCutShortLoadBlankBelowAnEighth) {
  REQUIRE_TOOLS("tiffcp", "tifftopnm", "pnmtotiff");
  const CutCase cases[] = {
      {"one strip, 1 %", "-c none -r 601", 10, true},
      {"strips of 16 rows, 1 %", "-c none -r 16", 10, true},
      {"separate planes, 1 %", "-c none -p separate -r 64", 10, true},
      {"tiles, 1 %", "-c none -t -w 64 -l 64", 10, true},
      {"one strip, 12 %", "-c none -r 601", 120, true},
      {"one strip, 20 %", "-c none -r 601", 200, false},
      {"strips of 16 rows, 20 %", "-c none -r 16", 200, false},
  };
  TempFolder dir;
  const Pnm src = SourceImage(Source::LargeRgb);
  WritePnm(dir / "src.pnm", src);
  ASSERT_TRUE(RunTool("pnmtotiff -truecolor " + (dir / "src.pnm") + " > " + (dir / "a.tif")));
  ASSERT_TRUE(RunTool("tifftopnm " + (dir / "a.tif") + " > " + (dir / "ref.pnm")));
  Pnm ref;
  ASSERT_TRUE(ReadPnm(dir / "ref.pnm", ref));
  const int64_t decoded = int64_t{ref.width} * ref.height * 3;
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(RunTool(std::string("tiffcp ") + c.tiffcp + " " + (dir / "a.tif") + " " + (dir / "b.tif")));
    std::vector<uint8_t> bytes = DirectoryFirst(FileBytes(dir / "b.tif"));
    // The whole file read as it is, the directory first.
    {
      TMemoryStream s;
      s.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
      s.SaveToFile(dir / "first.tif");
      TIMBitmap whole;
      const ReadOutcome r = ReadTiffFile(dir / "first.tif", whole, {});
      ASSERT_TRUE(r.ok) << r.error;
      EXPECT_EQ(LastIODamage(), "");
      ExpectSamePixels(whole, ref, "whole");
    }
    const int64_t cut = decoded * c.permille / 1000;
    bytes.resize(bytes.size() - static_cast<size_t>(cut));
    {
      std::ofstream f(dir / "cut.tif", std::ios::binary);
      f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // libtiff reads it too, and complains.
    EXPECT_NE(ErrorText("tifftopnm " + (dir / "cut.tif")), "");
    TIMBitmap bitmap;
    const ReadOutcome r = ReadTiffFile(dir / "cut.tif", bitmap, {});
    if (!c.loads) {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error, "ratio");
      EXPECT_NE(LastIOErrorMessage().find("bytes of image data for " + std::to_string(decoded) + " decoded bytes"),
                std::string::npos)
          << LastIOErrorMessage();
      continue;
    }
    ASSERT_TRUE(r.ok) << r.error << ": " << LastIOErrorMessage();
    EXPECT_NE(LastIODamage(), "");
    ASSERT_EQ(bitmap.Width(), ref.width);
    ASSERT_EQ(bitmap.Height(), ref.height);
    // The top rows are whole; the last pixel's last sample (the blue plane's
    // end when the planes are separate) lies past the data and is blank.
    Pnm top = ref;
    top.height = ref.height / 2;
    TIMBitmap upper;
    upper.AllocateImage(ref.width, top.height, im24RGB);
    for (int32_t y = 0; y < top.height; ++y)
      std::memcpy(upper.RowPointer(y), bitmap.RowPointer(y), static_cast<size_t>(ref.width) * 3);
    ExpectSamePixels(upper, top, "top half");
    const TIMRGB last = bitmap.GetPixelAsRGB(ref.width - 1, ref.height - 1);
    EXPECT_EQ(last.Blue, 0);
  }
}

}  // namespace

}  // namespace tiffread_interop_test
