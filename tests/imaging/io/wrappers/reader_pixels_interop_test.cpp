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
#include <map>
#include <string>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/iofilekinds.h"
#include "tests/imaging/io/codec_test_support.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace reader_pixels_interop_test {

namespace {

using wraptest::kToolSide;
using wraptest::ToolSourceAlpha;
using wraptest::ToolSourceColour;
constexpr int32_t kSide = kToolSide;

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
  // kPillow, or "source" for the picture the tool was given.
  const char* Reference;
  int Tolerance;
  std::function<Bytes()> Write = nullptr;
};

// `value` (0..255) as a field of `mask`, scaled to the field's width.
uint32_t Field(uint32_t mask, uint8_t value) {
  if (mask == 0) return 0;
  const int shift = __builtin_ctz(mask);
  const uint32_t max = mask >> shift;
  return ((value * max + 127) / 255) << shift;
}

// A bitmap file of the source picture with bit fields: `bits` 16 or 32,
// masks red, green, blue, alpha; a header of `headerSize` bytes (40: the
// masks follow it, before the palette of `paletteColours` entries that
// 16- and 32-bit files may carry).
Bytes BitFieldsBmp(int bits, uint32_t headerSize, uint32_t compression, const uint32_t (&masks)[4],
                   uint32_t paletteColours = 0) {
  const uint32_t maskBytes = headerSize == 40 ? (compression == 6 ? 16 : 12) : 0;
  const uint32_t offset = 14 + headerSize + maskBytes + 4 * paletteColours;
  const uint32_t rowBytes = (kSide * bits / 8 + 3) / 4 * 4;
  Bytes b;
  PutText(b, "BM");
  Put32(b, offset + rowBytes * kSide);
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, headerSize);
  Put32(b, kSide);
  Put32(b, kSide);
  Put16(b, 1);
  Put16(b, uint32_t(bits));
  Put32(b, compression);
  Put32(b, rowBytes * kSide);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, paletteColours);
  Put32(b, 0);
  if (headerSize > 40) {
    for (uint32_t m : masks) Put32(b, m);
    while (b.size() < 14 + headerSize) b.push_back(0);
    if (headerSize >= 108) PutText(b, "");  // colour space 0 (calibrated), endpoints and gamma zero
  } else {
    for (uint32_t i = 0; i < maskBytes / 4; ++i) Put32(b, masks[i]);
  }
  for (uint32_t i = 0; i < paletteColours; ++i) Put32(b, (i * 0x10101u) ^ 0x00A05000u);
  for (int32_t y = kSide - 1; y >= 0; --y) {
    const size_t start = b.size();
    for (int32_t x = 0; x < kSide; ++x) {
      const TIMRGB c = ToolSourceColour(x, y);
      const uint32_t v = Field(masks[0], c.Red) | Field(masks[1], c.Green) | Field(masks[2], c.Blue) |
                         Field(masks[3], ToolSourceAlpha(x, y));
      PutLe(b, v, bits / 8);
    }
    while (b.size() - start < rowBytes) b.push_back(0);
  }
  return b;
}

// A GIF of the source picture's colours in 256 palette entries, its LZW
// codes written without any Clear after the first: once the table holds
// 4,096 codes it is used as it is ("deferred clear", as some encoders do).
Bytes DeferredClearGif() {
  constexpr int32_t w = 96, h = 96;  // enough codes to fill the table
  Bytes b;
  PutText(b, "GIF89a");
  Put16(b, w);
  Put16(b, h);
  b.insert(b.end(), {0xF7, 0, 0});  // a global table of 256 entries
  for (int32_t i = 0; i < 256; ++i) b.insert(b.end(), {uint8_t(i), uint8_t((i * 7) & 0xFF), uint8_t(255 - i)});
  b.push_back(0x2C);
  Put16(b, 0);
  Put16(b, 0);
  Put16(b, w);
  Put16(b, h);
  b.push_back(0);
  b.push_back(8);  // code size
  std::vector<uint8_t> pixels;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) pixels.push_back(uint8_t((x * x + 3 * y * y + x * y) % 37 + (y / 24) * 50));
  Bytes codes;
  uint32_t acc = 0;
  int32_t bits = 0, width = 9, next = 258;
  auto put = [&](int32_t code) {
    acc |= uint32_t(code) << bits;
    for (bits += width; bits >= 8; bits -= 8, acc >>= 8) codes.push_back(uint8_t(acc));
  };
  std::map<std::pair<int32_t, uint8_t>, int32_t> table;
  put(256);
  int32_t prefix = pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    const auto found = table.find({prefix, pixels[i]});
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    put(prefix);
    if (next < 4096) {
      table[{prefix, pixels[i]}] = next++;
      if (next > (1 << width) && width < 12) ++width;
    }
    prefix = pixels[i];
  }
  put(prefix);
  put(257);
  if (bits > 0) codes.push_back(uint8_t(acc));
  EXPECT_EQ(next, 4096) << "the table must fill";
  for (size_t at = 0; at < codes.size(); at += 255) {
    const size_t n = std::min<size_t>(255, codes.size() - at);
    b.push_back(uint8_t(n));
    b.insert(b.end(), codes.begin() + int64_t(at), codes.begin() + int64_t(at + n));
  }
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}

class InteropReaderPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    wraptest::InstallCoders();
    wraptest::WriteToolSources(dir.Path());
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
      const ToolPicture ref = std::string(c.Reference) == "source"
                                  ? ParseToolPicture(ReadFileBytes(dir / "rgba.pam"))
                                  : wraptest::ToolReference(c.Reference, out, dir / "ref.pam");
      TImagingIO io;
      io.LoadFileDetected(out);
      EXPECT_EQ(io.AbortFlag.load(), 0);
      EXPECT_EQ(io.Parameters().FileKind, c.Kind);
      wraptest::ExpectToolPicture(*io.WorkBitmap(), ref, c.Tolerance);
    }
  }

  TempFolder dir;
};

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
      {"gray4_lsb_none",
       "convert-im6.q16 {RGB} -colorspace gray -depth 4 t.tif && tiffcp -f lsb2msb -c none t.tif {OUT}", ioTIFF, "", 0},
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

TEST_F(InteropReaderPixels, Bmp) {
  // Pillow reads bit fields in the common byte orders, ImageMagick in any
  // order and width. 5- and 6-bit colour fields of 16-bit pixels fill the
  // top of their byte (31 gives 248), as every decoder of the library does;
  // Pillow stretches them: 7 apart.
  ExpectAsTheToolsShowThem({
      {"rgba_order_v4", "", ioBMP, kPillow, 0,
       [] { return BitFieldsBmp(32, 108, 3, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}); }},
      {"abgr_order_v5", "", ioBMP, kPillow, 0,
       [] { return BitFieldsBmp(32, 124, 3, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}); }},
      {"rgbx_order_info_header", "", ioBMP, "", 0,
       [] { return BitFieldsBmp(32, 40, 3, {0x000000FF, 0x0000FF00, 0x00FF0000, 0}); }},
      {"eleven_eleven_ten", "", ioBMP, "", 1,
       [] { return BitFieldsBmp(32, 40, 3, {0xFFE00000, 0x001FFC00, 0x000003FF, 0}); }},
      {"rgb565_with_palette", "", ioBMP, kPillow, 7,
       [] { return BitFieldsBmp(16, 40, 3, {0xF800, 0x07E0, 0x001F, 0}, 256); }},
      // Neither tool reads the alpha of 16-bit fields (ImageMagick 6 gives
      // 4-bit alpha times 16, Pillow refuses the layout): ImageMagick's file
      // against the picture it was given, two 4-bit steps apart at most (its
      // writer rounds down).
      {"argb4444", "convert-im6.q16 {RGBA} -define bmp:subtype=ARGB4444 bmp:{OUT}", ioBMP, "source", 34},
      // Two colours that are not black and white.
      {"two_colours_v5", "convert-im6.q16 {RGB} -colors 2 -type palette bmp:{OUT}", ioBMP, kPillow, 0},
      {"two_colours_v3", "convert-im6.q16 {RGB} -colors 2 -type palette bmp3:{OUT}", ioBMP, kPillow, 0},
      {"two_colours_os2", "pnmquant 2 {RGB} | ppmtobmp -os2 -bpp 1 > {OUT}", ioBMP, kPillow, 0},
  });
}

TEST_F(InteropReaderPixels, Targa) {
  // Gray with alpha in 16-bit pixels, as Pillow writes it (ImageMagick
  // writes such pictures as 32-bit colour, and reads these files as 5-5-5).
  ExpectAsTheToolsShowThem({
      {"gray_alpha", "/usr/bin/python3 -c \"from PIL import Image; Image.open('rgba.png').convert('LA').save('{OUT}', "
                     "'TGA')\"",
       ioTGA, kPillow, 0},
      {"gray_alpha_runs", "/usr/bin/python3 -c \"from PIL import Image; Image.open('rgba.png').convert('LA').save("
                          "'{OUT}', 'TGA', compression='tga_rle')\"",
       ioTGA, kPillow, 0},
  });
}

TEST_F(InteropReaderPixels, Png) {
  // One transparent colour (tRNS) in each colour type, as Pillow writes it:
  // a colour of the picture, a gray level, black in 1-bit gray, a palette
  // entry.
  auto pillow = [](const char* convert, const char* transparency) {
    return std::string("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('rgb.ppm')") + convert +
           "; im.save('{OUT}', 'PNG', transparency=" + transparency + ")\"";
  };
  const std::string rgb = pillow("", "im.getpixel((5, 3))");
  const std::string gray = pillow(".convert('L')", "im.getpixel((5, 3))");
  const std::string bilevel = pillow(".convert('1')", "0");
  const std::string gray16 = pillow(".convert('I').point(lambda v: v * 257)", "im.getpixel((5, 3))");
  const std::string palette = pillow(".convert('P', palette=Image.ADAPTIVE, colors=16)", "3");
  ExpectAsTheToolsShowThem({
      {"rgb_trns", rgb.c_str(), ioPNG, kPillow, 0},
      {"gray_trns", gray.c_str(), ioPNG, kPillow, 0},
      {"bilevel_trns", bilevel.c_str(), ioPNG, kPillow, 0},
      // Pillow takes 16-bit gray for numbers past 255 (white, opaque).
      {"gray16_trns", gray16.c_str(), ioPNG, "", 0},
      {"palette_trns", palette.c_str(), ioPNG, kPillow, 0},
  });
}

TEST_F(InteropReaderPixels, Gif) {
  ExpectAsTheToolsShowThem({
      {"deferred_clear", "", ioGIF, kPillow, 0, DeferredClearGif},
      {"deferred_clear_magick", "", ioGIF, "", 0, DeferredClearGif},
  });
}

}  // namespace

}  // namespace reader_pixels_interop_test
