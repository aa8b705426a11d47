// Variants of the readers' formats as the outside tools make them, loaded by
// content: deep PNM maxima, PAM with alpha, coloured 1-bit palettes, alpha in PSD, JPEG 2000,
// icons and cursors, PNG-compressed icon entries, big-endian DICOM, CMYK
// JPEG. Each is compared with the tool's own decode (or with the picture the
// tool was given, for lossless formats) colour by colour and alpha by alpha.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/iofilekinds.h"
#include "tests/imaging/io/codec_test_support.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace reader_variants_interop_test {

namespace {

using wraptest::kToolSide;
constexpr int32_t kSide = kToolSide;

class InteropReaderVariants : public ::testing::Test {
 protected:
  void SetUp() override {
    wraptest::InstallCoders();
    wraptest::WriteToolSources(dir.Path());
    // OpenJPEG's tools take PAM under a .pnm name (their PNG input is gamma-adjusted).
    WriteFileBytes(dir / "rgba.pnm", ReadFileBytes(dir / "rgba.pam"));
    auto two = MakeRgb(kSide, kSide, [](int32_t x, int32_t y) {
      return (x + y) % 3 == 0 ? Rgb(200, 30, 40) : Rgb(20, 60, 180);
    });
    WriteFileBytes(dir / "two.ppm", PpmOf(*two));
  }

  // The tool's picture: its decode of `file` by `command` ({OUT} the file,
  // {REF} where the tool writes), or ImageMagick's when empty.
  ToolPicture Reference(const std::string& command, const std::string& file) {
    return wraptest::ToolReference(command, file, dir / "ref.pnm");
  }

  static void ExpectPicture(TIMBitmap& ours, const ToolPicture& ref, int tolerance) {
    wraptest::ExpectToolPicture(ours, ref, tolerance);
  }

  TempFolder dir;
};

TEST_F(InteropReaderVariants, ToolFilesReadAsTheToolsShowThem) {
  struct Case {
    const char* Make;  // {RGB} rgb.ppm, {RGBA} rgba.png, {PAM} the same as PAM, {TWO} two.ppm, {OUT} the file made
    const char* Name;       // the file made (tools that choose the format by the extension)
    int32_t Kind;
    const char* Reference;  // the tool's decode; "source" for the picture given
    int Tolerance;
  } cases[] = {
      // PNM deeper than a byte: scaled by the maximum, as netpbm does.
      {"pamdepth 1000 {RGB} > {OUT}", "deep.ppm", ioPXM, "pamdepth 255 {OUT} > {REF}", 1},
      {"pamdepth 65535 {RGB} > {OUT}", "deep16.ppm", ioPXM, "pamdepth 255 {OUT} > {REF}", 1},
      {"ppmtopgm {RGB} | pamdepth 1000 > {OUT}", "deep.pgm", ioPXM, "pamdepth 255 {OUT} > {REF}", 1},
      {"pamdepth 1000 {RGB} | pnmtoplainpnm > {OUT}", "plain.ppm", ioPXM, "pamdepth 255 {OUT} > {REF}", 1},
      {"ppmtopgm {RGB} | pgmtopbm | pnmtoplainpnm > {OUT}", "plain.pbm", ioPXM, "pnmtopnm {OUT} > {REF}", 0},
      // PAM: gray, gray and alpha, colour and alpha, and deeper than a byte.
      {"ppmtopgm {RGB} | pamtopam > {OUT}", "g.pam", ioPXM, "pnmtopnm {OUT} > {REF}", 0},
      {"convert-im6.q16 {RGBA} -colorspace gray pam:{OUT}", "ga.pam", ioPXM, "", 0},
      {"pngtopam -alphapam {RGBA} > {OUT}", "rgba.pam", ioPXM, "source", 0},
      {"pngtopam -alphapam {RGBA} | pamdepth 1000 > {OUT}", "deep.pam", ioPXM, "pamdepth 255 {OUT} > {REF}", 1},
      // BMP layouts netpbm and ImageMagick write.
      {"pnmquant 16 {RGB} | ppmtobmp -bpp 4 > {OUT}", "q4.bmp", ioBMP, "bmptopnm {OUT} > {REF}", 0},
      {"pnmquant 200 {RGB} | ppmtobmp -bpp 8 > {OUT}", "q8.bmp", ioBMP, "bmptopnm {OUT} > {REF}", 0},
      {"ppmtobmp -os2 {RGB} > {OUT}", "os2.bmp", ioBMP, "bmptopnm {OUT} > {REF}", 0},
      {"pnmquant 16 {RGB} | ppmtobmp -os2 -bpp 4 > {OUT}", "os2q4.bmp", ioBMP, "bmptopnm {OUT} > {REF}", 0},
      {"convert-im6.q16 {RGBA} bmp:{OUT}", "v5a.bmp", ioBMP, "source", 0},
      {"convert-im6.q16 {RGB} -type palette -compress rle bmp3:{OUT}", "rle8.bmp", ioBMP, "", 0},
      // A 1-bit BMP whose two colours are not black and white.
      {"ppmtobmp -bpp 1 {TWO} > {OUT}", "two.bmp", ioBMP, "bmptopnm {OUT} > {REF}", 0},
      {"convert-im6.q16 {TWO} -type palette bmp3:{OUT}", "two3.bmp", ioBMP, "bmptopnm {OUT} > {REF}", 0},
      // Alpha in formats that store it (ImageMagick's own decode of the
      // merged PSD image is off, so the picture given is the reference).
      {"convert-im6.q16 {RGBA} psd:{OUT}", "a.psd", ioPSD, "source", 0},
      {"convert-im6.q16 {RGBA} -depth 16 psd:{OUT}", "a16.psd", ioPSD, "source", 0},
      {"convert-im6.q16 {RGBA} -colorspace gray psd:{OUT}", "ga.psd", ioPSD,
       "convert-im6.q16 '{OUT}[1]' -depth 8 pam:{REF}", 0},
      {"convert-im6.q16 {RGBA} -compress none psd:{OUT}", "raw.psd", ioPSD, "source", 0},
      {"opj_compress -i {PAM} -o {OUT}", "a.jp2", ioJP2, "source", 0},
      {"opj_compress -i {PAM} -o {OUT}", "a.j2k", ioJ2K, "source", 0},
      {"icotool -c -o {OUT} {RGBA}", "a.ico", ioICO, "source", 0},
      {"icotool -c --cursor -o {OUT} {RGBA}", "a.cur", ioCUR, "source", 0},
      {"icotool -c -o {OUT} -r {RGBA}", "png.ico", ioICO, "source", 0},
      {"icotool -c -b 24 -o {OUT} {RGBA}", "b24.ico", ioICO, "", 0},
      {"pnmquant 200 {RGB} | pnmtopng > {OUT}.png && icotool -c -b 8 -o {OUT} {OUT}.png", "b8.ico", ioICO, "", 0},
      // 16-bit fields fill the top of the byte (31 gives 248), as every
      // decoder of the library does; ImageMagick stretches them.
      {"convert-im6.q16 {RGB} -define bmp:subtype=RGB565 bmp:{OUT}", "565.bmp", ioBMP, "", 7},
      {"convert-im6.q16 {RGB} -define bmp:subtype=RGB555 bmp:{OUT}", "555.bmp", ioBMP, "", 7},
      {"convert-im6.q16 {RGBA} -colorspace gray -depth 8 pam:{OUT}.pam && opj_compress -i {OUT}.pam -o {OUT}",
       "ga.jp2", ioJP2, "", 0},
      {"pamdepth 65535 {PAM} > {OUT}.pnm && opj_compress -i {OUT}.pnm -o {OUT}", "a16.jp2", ioJP2, "source", 1},
      {"opj_compress -i {PAM} -o {OUT} -mct 0", "nomct.j2k", ioJ2K, "source", 0},
      {"convert-im6.q16 {RGBA} -define icon:auto-resize=32 ico:{OUT}", "im.ico", ioICO, "", 0},
      // DICOM RGB in explicit big-endian byte order.
      {"convert-im6.q16 {RGB} bmp3:{OUT}.bmp && img2dcm -i BMP {OUT}.bmp {OUT}.le && dcmconv +tb {OUT}.le {OUT}",
       "be.dcm", ioDICOM, "dcm2pnm {OUT} {REF}", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Make);
    const std::string out = dir / c.Name;
    using wraptest::Fill;
    std::string make = Fill(c.Make, "{RGB}", dir / "rgb.ppm");
    make = Fill(Fill(Fill(make, "{RGBA}", dir / "rgba.png"), "{TWO}", dir / "two.ppm"), "{OUT}", out);
    make = Fill(make, "{PAM}", dir / "rgba.pnm");
    ASSERT_TRUE(RunCommand(make)) << make;
    const ToolPicture ref = std::string(c.Reference) == "source"
                                ? ParseToolPicture(ReadFileBytes(dir / "rgba.pam"))
                                : Reference(c.Reference, out);
    TImagingIO io;
    io.LoadFileDetected(out);
    EXPECT_EQ(io.AbortFlag.load(), 0);
    EXPECT_EQ(io.Parameters().FileKind, c.Kind);
    ExpectPicture(*io.WorkBitmap(), ref, c.Tolerance);
  }
}

TEST_F(InteropReaderVariants, CmykJpegSamplesAsImageMagickReadsThem) {
  // ImageMagick's own CMYK file and ours in CMYK and YCCK (all with Adobe's
  // marker), and a TIFF with JPEG strips from tiffcp (without it). ImageMagick gives ink amounts; the bitmap keeps 255 minus ink.
  // The colours also come out near ImageMagick's, whichever CMYK-to-RGB
  // conversion is in force.
  const std::string magick = dir / "im.jpg";
  ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " '" + dir / "rgb.ppm" + "' -colorspace CMYK -quality 98 '" +
                         magick + "'"));
  // JPEG strips of a CMYK TIFF hold ink amounts and no Adobe marker.
  const std::string strips = dir / "strips.tif";
  ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " '" + dir / "rgb.ppm" + "' -colorspace CMYK -compress none '" +
                         dir / "plain.tif" + "' && tiffcp -c jpeg:98 '" + dir / "plain.tif" + "' '" + strips + "'"));
  std::vector<std::string> files = {magick, strips};
  for (uint8_t space : {3, 4}) {
    TImagingIO io;
    io.LoadFileDetected(dir / "rgb.ppm");
    io.Parameters().JpegColorSpace = space;
    io.Parameters().JpegQuality = 98;
    files.push_back(dir / ("ours" + std::to_string(space) + ".jpg"));
    io.SaveFileByExtension(files.back());
    ASSERT_EQ(io.AbortFlag.load(), 0);
  }
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " '" + file + "' -depth 8 cmyk:'" + dir / "ink.raw" + "'"));
    const Bytes ink = ReadFileBytes(dir / "ink.raw");
    ASSERT_EQ(ink.size(), size_t(4 * kSide * kSide));
    TImagingIO native;
    native.SetNativePixelFormat(true);
    native.Parameters().JpegDCTMethod = 0;  // the slow integer transform, as ImageMagick's
    native.LoadFileDetected(file);
    ASSERT_EQ(native.AbortFlag.load(), 0);
    TIMBitmap& cmyk = *native.WorkBitmap();
    ASSERT_EQ(cmyk.CurrentPixelFormat(), imCMYK);
    int worst = 0;
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < 4 * kSide; ++x)
        worst = std::max(worst, std::abs(cmyk.RowPointer(y)[x] - (255 - ink[size_t(y * 4 * kSide + x)])));
    EXPECT_LE(worst, 1);

    ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " '" + file + "' -colorspace sRGB -depth 8 ppm:'" +
                           dir / "rgb-ref.ppm" + "'"));
    const ToolPicture rgb = ParseToolPicture(ReadFileBytes(dir / "rgb-ref.ppm"));
    ASSERT_TRUE(rgb.Ok);
    TImagingIO io;
    io.LoadFileDetected(file);
    ASSERT_EQ(io.AbortFlag.load(), 0);
    double sum = 0;
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide; ++x) {
        const TIMRGB p = io.WorkBitmap()->GetPixelAsRGB(x, y), q = rgb.Pixels[size_t(y * kSide + x)];
        sum += std::abs(p.Red - q.Red) + std::abs(p.Green - q.Green) + std::abs(p.Blue - q.Blue);
      }
    EXPECT_LE(sum / (3.0 * kSide * kSide), 40.0);
  }
}

TEST_F(InteropReaderVariants, OurJpeg2000AlphaComesBack) {
  // Our own files, colour and gray, as OpenJPEG's decoder also sees them.
  struct Case {
    const char* Name;
    uint8_t Space;  // 0 gray, 1 RGB
  } cases[] = {{"ours.jp2", 1}, {"ours.j2k", 1}, {"gray.jp2", 0}};
  for (const Case& c : cases) {
    const char* name = c.Name;
    SCOPED_TRACE(name);
    TImagingIO io;
    io.LoadFileDetected(dir / "rgba.png");
    ASSERT_TRUE(io.WorkBitmap()->HasAlphaBitmap());
    io.Parameters().J2kColorSpace = c.Space;
    io.SaveFileByExtension(dir / name);
    ASSERT_EQ(io.AbortFlag.load(), 0);
    const ToolPicture source = ParseToolPicture(ReadFileBytes(dir / "rgba.pam"));
    ASSERT_TRUE(RunCommand("opj_decompress -i '" + dir / name + "' -o '" + dir / "dec.tif" + "' && " + kMagickConvert +
                           " '" + dir / "dec.tif" + "' -depth 8 pam:'" + dir / "dec.pam" + "'"));
    const ToolPicture theirs = ParseToolPicture(ReadFileBytes(dir / "dec.pam"));
    TImagingIO back;
    back.LoadFileDetected(dir / name);
    EXPECT_EQ(back.AbortFlag.load(), 0);
    ExpectPicture(*back.WorkBitmap(), theirs, 0);
    EXPECT_TRUE(theirs.Alpha == source.Alpha);
    if (c.Space == 1) ExpectPicture(*back.WorkBitmap(), source, 0);
  }
}

TEST_F(InteropReaderVariants, IconEntriesPastTheBitmapOnes) {
  // icotool: a 16-pixel bitmap entry, then a PNG-compressed 256-pixel one.
  // Entries of 256 pixels count after the others; an index past every entry
  // fails instead of giving an empty picture.
  auto big = MakeRgb(256, 256, [](int32_t x, int32_t y) { return Rgb(uint8_t(x), uint8_t(y), uint8_t(x ^ y)); });
  WriteFileBytes(dir / "big.ppm", PpmOf(*big));
  const std::string ico = dir / "two.ico";
  ASSERT_TRUE(RunCommand(std::string(kMagickConvert) + " '" + dir / "big.ppm" + "' -resize 16x16 png32:'" +
                         dir / "small.png" + "' && " + kMagickConvert + " '" + dir / "big.ppm" + "' png32:'" +
                         dir / "big.png" + "' && icotool -c -o '" + ico + "' '" + dir / "small.png" + "' -r '" +
                         dir / "big.png" + "'"));
  struct Case {
    int32_t Index;
    int32_t Side;  // 0: the read fails
  } cases[] = {{0, 16}, {1, 256}, {2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    TImagingIO io;
    io.Parameters().IcoImageIndex = c.Index;
    io.LoadFileDetected(ico);
    if (c.Side == 0) {
      EXPECT_NE(io.AbortFlag.load(), 0);
      continue;
    }
    ASSERT_EQ(io.AbortFlag.load(), 0);
    EXPECT_EQ(io.WorkBitmap()->Width(), c.Side);
    EXPECT_EQ(io.Parameters().IcoSizes[1].Width, 256);
    if (c.Side == 256) ExpectPicture(*io.WorkBitmap(), Reference("", dir / "big.png"), 0);
  }
}

}  // namespace

}  // namespace reader_variants_interop_test
