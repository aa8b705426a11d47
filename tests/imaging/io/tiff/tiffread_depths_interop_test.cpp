// The reader against outside tools on the layouts it reads since: samples
// of 2 to 15 bits that ImageMagick writes (compared with ImageMagick's own
// 16-bit decode of the same file, which scales every depth to the full
// range), planes in tiles that tiffcp makes (compared with tifftopnm), and
// fax files of tiffcp and fax2tiff, sound (compared with tifftopnm) and
// with twelve bytes overwritten (the row of our damage note against the
// line libtiff names).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "imaging/io/common/ioguard.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/imstartup.h"
#include "tests/imaging/io/tiff/tiff_interop_support.h"
#include "tests/imaging/io/tiff/tiff_read_support.h"
#include "tests/support/temp_folder.h"

namespace tiffread_depths_interop_test {

namespace {

constexpr const char* kMagick = "convert-im6.q16";

struct Decoded {
  bool ok = false;
  std::string tag;
  std::string damageTag;
  std::vector<int64_t> damageNumbers;
  TIMBitmap bitmap;
};

void ReadFile(const std::string& path, bool native, Decoded& d) {
  TMemoryStream s;
  s.LoadFromFile(path);
  s.SetPosition(0);
  TIOParamsVals params;
  params.IsNativePixelFormat = native ? 1 : 0;
  TiffReadBack r = ReadTiffBack(s, params, &d.bitmap);
  d.ok = r.ok;
  d.tag = r.tag;
  d.damageTag = LastIODamageTag();
  d.damageNumbers = LastIODamageNumbers();
}

// Sample c of pixel (x, y) as the bitmap holds it, on the scale of `max`
// (65535 for 16-bit formats, 255 otherwise).
int32_t SampleOf(TIMBitmap& b, int32_t x, int32_t y, int32_t c) {
  switch (b.CurrentPixelFormat()) {
    case im16gray: return b.GetPixel16(x, y);
    case imRGB48: return reinterpret_cast<const uint16_t*>(b.RowPointer(y))[3 * x + c];
    default: {
      const TIMRGB p = b.GetPixelAsRGB(x, y);
      return c == 0 ? p.Red : c == 1 ? p.Green : p.Blue;
    }
  }
}

// The largest difference between the bitmap and the anymap, sample by
// sample (gray anymaps against every channel).
int32_t LargestDifference(TIMBitmap& b, const Pnm& ref) {
  EXPECT_EQ(b.Width(), ref.width);
  EXPECT_EQ(b.Height(), ref.height);
  if (b.Width() != ref.width || b.Height() != ref.height) return 65535;
  const int32_t channels = b.CurrentPixelFormat() == im16gray ? 1 : 3;
  int32_t largest = 0;
  for (int32_t y = 0; y < ref.height; ++y)
    for (int32_t x = 0; x < ref.width; ++x)
      for (int32_t c = 0; c < channels; ++c)
        largest = std::max(largest, std::abs(SampleOf(b, x, y, c) - ref.At(x, y, ref.channels == 3 ? c : 0)));
  return largest;
}

class InteropTiffDepths : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartupImagingModel(); }
};

struct DepthCase {
  int32_t channels;
  int32_t depth;
  const char* magick;  // further options of ImageMagick's writer
  const char* tiffcp;  // options of tiffcp afterwards ("" for none)
};

// Samples of every depth as ImageMagick writes them read as ImageMagick
// reads them: 9 to 15 bits exactly as 16-bit samples (im16gray, imRGB48),
// colour below 8 bits within one step of ImageMagick's 8-bit values, gray
// of 9 to 15 bits in 24-bit pictures within one step.
TEST_F(InteropTiffDepths, SamplesOfEveryDepthReadAsImageMagickReadsThem) {
  REQUIRE_TOOLS(kMagick, "tiffcp");
  const DepthCase cases[] = {
      {1, 9, "", ""},
      {1, 10, "", ""},
      {1, 11, "", ""},
      {1, 12, "", ""},
      {1, 12, "-compress lzw", ""},
      {1, 12, "-compress zip", "-B"},
      {1, 12, "", "-t -w 16 -l 16 -c packbits"},
      {1, 13, "", ""},
      {1, 14, "", ""},
      {1, 15, "", ""},
      {3, 2, "", ""},
      {3, 4, "", ""},
      {3, 4, "-interlace plane", ""},
      {3, 5, "", ""},
      {3, 6, "-compress zip", ""},
      {3, 10, "", ""},
      {3, 10, "-interlace plane -compress lzw", ""},
      {3, 12, "", ""},
      {3, 12, "-compress lzw", "-t -w 16 -l 32"},
      {3, 12, "-interlace plane", ""},
      {3, 14, "", "-B -c zip"},
  };
  TempFolder dir;
  int32_t worst16 = 0, worst8 = 0;
  for (const DepthCase& c : cases) {
    const std::string what = std::to_string(c.channels) + " x " + std::to_string(c.depth) + " bits " + c.magick +
                             " / " + c.tiffcp;
    SCOPED_TRACE(what);
    const Pnm src = PatternImage(37, 29, c.channels, 65535, static_cast<uint32_t>(c.depth * 7 + c.channels));
    WritePnm(dir / "src.pnm", src);
    std::string file = dir / "a.tif";
    ASSERT_TRUE(RunTool(std::string(kMagick) + " " + (dir / "src.pnm") + " -depth " + std::to_string(c.depth) + " " +
                        c.magick + " " + file));
    if (std::string(c.tiffcp) != "") {
      ASSERT_TRUE(RunTool(std::string("tiffcp ") + c.tiffcp + " " + file + " " + (dir / "b.tif")));
      file = dir / "b.tif";
    }
    const char* kind = c.channels == 3 ? "ppm:" : "pgm:";
    ASSERT_TRUE(RunTool(std::string(kMagick) + " " + file + " -depth 16 " + kind + (dir / "ref16.pnm")));
    ASSERT_TRUE(RunTool(std::string(kMagick) + " " + file + " -depth 8 " + kind + (dir / "ref8.pnm")));
    Pnm ref16, ref8;
    ASSERT_TRUE(ReadPnm(dir / "ref16.pnm", ref16));
    ASSERT_TRUE(ReadPnm(dir / "ref8.pnm", ref8));

    Decoded native;
    ReadFile(file, true, native);
    ASSERT_TRUE(native.ok) << native.tag;
    EXPECT_EQ(native.damageTag, "");
    if (c.depth > 8) {
      EXPECT_EQ(native.bitmap.CurrentPixelFormat(), c.channels == 1 ? im16gray : imRGB48);
      const int32_t d = LargestDifference(native.bitmap, ref16);
      EXPECT_EQ(d, 0);
      worst16 = std::max(worst16, d);
    } else {
      const int32_t d = LargestDifference(native.bitmap, ref8);
      EXPECT_LE(d, 1);
      worst8 = std::max(worst8, d);
    }
    Decoded rgb;
    ReadFile(file, false, rgb);
    ASSERT_TRUE(rgb.ok) << rgb.tag;
    ASSERT_EQ(rgb.bitmap.CurrentPixelFormat(), im24RGB);
    const int32_t d = LargestDifference(rgb.bitmap, ref8);
    EXPECT_LE(d, 1);
    worst8 = std::max(worst8, d);
  }
  RecordProperty("LargestDifference16", worst16);
  RecordProperty("LargestDifference8", worst8);
  std::printf("largest difference from ImageMagick: %d of 65535 (16-bit samples), %d of 255 (8-bit)\n", worst16,
              worst8);
}

// CMYK of other depths than 8 and 16 bits: the inks as ImageMagick reads
// them (to 8 bits), within one step; imCMYK keeps each ink complemented.
TEST_F(InteropTiffDepths, CmykOfEveryDepthHoldsTheInksImageMagickReads) {
  REQUIRE_TOOLS(kMagick);
  TempFolder dir;
  const Pnm src = PatternImage(23, 17, 3, 65535, 11);
  WritePnm(dir / "src.ppm", src);
  int32_t worst = 0;
  for (const char* options : {"-depth 4", "-depth 12", "-depth 10 -compress lzw", "-depth 12 -interlace plane"}) {
    SCOPED_TRACE(options);
    const std::string file = dir / "cmyk.tif";
    ASSERT_TRUE(RunTool(std::string(kMagick) + " " + (dir / "src.ppm") + " -colorspace CMYK " + options + " " + file));
    ASSERT_TRUE(RunTool(std::string(kMagick) + " " + file + " -depth 8 cmyk:" + (dir / "ref.cmyk")));
    const std::vector<uint8_t> ref = FileBytes(dir / "ref.cmyk");
    ASSERT_EQ(ref.size(), size_t{23} * 17 * 4);
    Decoded d;
    ReadFile(file, true, d);
    ASSERT_TRUE(d.ok) << d.tag;
    ASSERT_EQ(d.bitmap.CurrentPixelFormat(), imCMYK);
    for (int32_t y = 0; y < 17; ++y)
      for (int32_t x = 0; x < 23; ++x)
        for (int32_t c = 0; c < 4; ++c)
          worst = std::max(worst, std::abs(255 - d.bitmap.RowPointer(y)[4 * x + c] - ref[(size_t{23} * y + x) * 4 + c]));
  }
  EXPECT_LE(worst, 1);
  std::printf("largest difference from ImageMagick's CMYK inks: %d of 255\n", worst);
}

// Tiles in separate planes, as tiffcp makes them (of 8-bit samples only),
// read as tifftopnm reads the same picture.
TEST_F(InteropTiffDepths, TilesInSeparatePlanesReadAsTifftopnmReadsThem) {
  REQUIRE_TOOLS("tiffcp", "tifftopnm", "pnmtotiff");
  TempFolder dir;
  const char* options[] = {"-p separate -t -w 16 -l 16 -c none", "-p separate -t -w 16 -l 32 -c lzw:2",
                           "-p separate -t -w 32 -l 16 -c zip", "-B -p separate -t -w 16 -l 16 -c packbits"};
  for (int32_t maxval : {255}) {
    const Pnm src = PatternImage(45, 37, 3, maxval, static_cast<uint32_t>(maxval));
    WritePnm(dir / "src.ppm", src);
    ASSERT_TRUE(RunTool("pnmtotiff -truecolor " + (dir / "src.ppm") + " > " + (dir / "a.tif")));
    for (const char* o : options) {
      SCOPED_TRACE(std::string(o) + " maxval " + std::to_string(maxval));
      ASSERT_TRUE(RunTool(std::string("tiffcp ") + o + " " + (dir / "a.tif") + " " + (dir / "b.tif")));
      ASSERT_TRUE(RunTool("tifftopnm " + (dir / "b.tif") + " > " + (dir / "ref.ppm")));
      Pnm ref;
      ASSERT_TRUE(ReadPnm(dir / "ref.ppm", ref));
      Decoded d;
      ReadFile(dir / "b.tif", true, d);
      ASSERT_TRUE(d.ok) << d.tag;
      EXPECT_EQ(d.damageTag, "");
      EXPECT_EQ(LargestDifference(d.bitmap, ref), 0);
    }
  }
}

// A bilevel page with lines of marks, as a fax holds it.
Pnm FaxPage() {
  Pnm p;
  p.width = 400;
  p.height = 200;
  p.samples.resize(static_cast<size_t>(p.width) * p.height);
  uint32_t r = 12345;
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      r = r * 1103515245u + 12345u;
      const bool mark = (y / 10) % 2 == 0 && x > 8 && x < 392 && ((x / (2 + (y / 20) % 5)) % 4 != 0 || (r >> 20) % 7 == 0);
      p.samples[static_cast<size_t>(y) * p.width + x] = mark ? 0 : 255;
    }
  return p;
}

// Fax files of libtiff's tools: sound ones read as tifftopnm reads them with
// no damage noted; with twelve bytes overwritten half way through the data
// the damage is noted at the line libtiff names for it.
TEST_F(InteropTiffDepths, FaxFilesReadAsLibtiffReadsThemAndDamageIsNotedAtLibtiffsLine) {
  REQUIRE_TOOLS("tiffcp", "tifftopnm", "pnmtotiff", "fax2tiff");
  TempFolder dir;
  WritePnm(dir / "page.pbm", FaxPage(), true);
  ASSERT_TRUE(RunTool("pnmtotiff " + (dir / "page.pbm") + " > " + (dir / "page.tif")));
  // A raw one-dimensional G3 stream for fax2tiff: the strip of tiffcp's file.
  ASSERT_TRUE(RunTool("tiffcp -r 200 -c g3 " + (dir / "page.tif") + " " + (dir / "g3.tif")));
  {
    const std::vector<uint8_t> all = FileBytes(dir / "g3.tif");
    // One strip at offset 8 up to the directory that follows it.
    const uint32_t ifd = all[4] | (all[5] << 8) | (all[6] << 16) | (uint32_t{all[7]} << 24);
    std::ofstream raw(dir / "page.g3", std::ios::binary);
    raw.write(reinterpret_cast<const char*>(all.data() + 8), static_cast<std::streamsize>(ifd - 8));
  }
  struct Maker {
    const char* name;
    std::string command;  // makes "f.tif"
  };
  const std::string page = dir / "page.tif";
  const std::string raw = "-M -X 400 " + (dir / "page.g3");
  const Maker makers[] = {
      {"tiffcp g3", "tiffcp -r 200 -c g3 " + page},
      {"tiffcp g3 2d", "tiffcp -r 200 -c g3:2d " + page},
      {"tiffcp g3 2d fill", "tiffcp -r 200 -c g3:2d:fill " + page},
      {"tiffcp g3 lsb", "tiffcp -r 200 -f lsb2msb -c g3 " + page},
      {"tiffcp g4", "tiffcp -r 200 -c g4 " + page},
      {"tiffcp g4 big-endian", "tiffcp -r 200 -B -c g4 " + page},
      {"fax2tiff g3 1d", "fax2tiff -5 " + raw + " -o"},
      {"fax2tiff g3 2d", "fax2tiff -6 " + raw + " -o"},
      {"fax2tiff g3 2d msb unaligned", "fax2tiff -6 -p -m " + raw + " -o"},
      {"fax2tiff g4", "fax2tiff -8 " + raw + " -o"},
  };
  const std::regex line(R"(at line ([0-9]+))");
  int checked = 0;
  for (const Maker& m : makers) {
    SCOPED_TRACE(m.name);
    const std::string file = dir / "f.tif";
    ASSERT_TRUE(RunTool(m.command + " " + file));
    ASSERT_TRUE(RunTool("tifftopnm " + file + " > " + (dir / "ref.pnm")));
    Pnm ref;
    ASSERT_TRUE(ReadPnm(dir / "ref.pnm", ref));
    Decoded sound;
    ReadFile(file, false, sound);
    ASSERT_TRUE(sound.ok) << sound.tag;
    EXPECT_EQ(sound.damageTag, "");
    ExpectSamePixels(sound.bitmap, ref, m.name);

    // One strip: find it through the directory (tag 273, one value).
    std::vector<uint8_t> bytes = FileBytes(file);
    const bool little = bytes[0] == 'I';
    auto get = [&](size_t at, int n) {
      uint32_t v = 0;
      for (int i = 0; i < n; ++i) v |= uint32_t{bytes[at + (little ? i : n - 1 - i)]} << (8 * i);
      return v;
    };
    const uint32_t ifd = get(4, 4);
    uint32_t offset = 0, count = 0;
    for (uint32_t e = 0; e < get(ifd, 2); ++e) {
      const size_t at = ifd + 2 + 12 * e;
      const uint32_t value = get(at + 4, 4) == 1 && get(at + 2, 2) == 3 ? get(at + 8, 2) : get(at + 8, 4);
      if (get(at, 2) == 273) offset = value;
      if (get(at, 2) == 279) count = value;
    }
    ASSERT_GT(count, 100u);
    std::fill(bytes.begin() + offset + count / 2, bytes.begin() + offset + count / 2 + 12, 0);
    {
      std::ofstream out(dir / "bad.tif", std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string said = ErrorText("tiffcp " + (dir / "bad.tif") + " " + (dir / "out.tif"));
    std::smatch found;
    ASSERT_TRUE(std::regex_search(said, found, line)) << said;
    Decoded damaged;
    ReadFile(dir / "bad.tif", false, damaged);
    ASSERT_TRUE(damaged.ok) << damaged.tag;
    EXPECT_EQ(damaged.damageTag, "bad-fax-data");
    ASSERT_EQ(damaged.damageNumbers.size(), 2u);
    EXPECT_EQ(damaged.damageNumbers[0], std::stoll(found[1])) << said;
    ++checked;
  }
  EXPECT_EQ(checked, 10);
}

}  // namespace

}  // namespace tiffread_depths_interop_test
