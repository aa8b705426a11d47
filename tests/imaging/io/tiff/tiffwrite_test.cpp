#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/io/tiff/tifflzw.h"
#include "imaging/io/tiff/tiffread.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "tests/imaging/io/tiff/tiff_interop_support.h"
#include "tests/imaging/io/tiff/tiff_read_support.h"
#include "tests/support/temp_folder.h"

namespace tiffwrite_test {

namespace {

void InstallCoders() { InstallTiffCoders(); }

std::unique_ptr<TIMBitmap> Solid(int32_t w, int32_t h, uint8_t v) {
  auto b = TIMBitmap::CreateSized(w, h, im24RGB);
  for (int32_t y = 0; y < h; ++y) std::memset(b->RowPointer(y), v, static_cast<size_t>(b->RowLength()));
  return b;
}

int32_t Write(TMemoryStream& s, bool insert, TIMBitmap* b, TIOParamsVals& p, bool* ok = nullptr) {
  int32_t n = 0;
  const bool written = WriteTiffTo(s, insert, b, p, &n);
  if (ok != nullptr) *ok = written;
  return n;
}

TTiffDirectories Directories(TMemoryStream& s, int32_t index) {
  s.SetPosition(0);
  TTiffReadOptions o;
  o.ImageIndex = index;
  TTiffDirectories d;
  ProgressRecord progress;
  std::atomic<uint8_t> abortFlag{0};
  progress.Aborting = &abortFlag;
  GuardReader(progress, [&] { LoadTiffDirectories(s, o, d, progress); });
  return d;
}

TEST(TiffWriter, StripsHoldAboutHalfAMebibyte) {
  InstallCoders();
  struct Row {
    int32_t height;
    size_t strips;
    int32_t rowsPerStrip;
  } rows[] = {{1000, 5, 200}, {1001, 6, 200}, {10, 1, 10}};
  for (const Row& r : rows) {
    auto b = Solid(1000, r.height, 7);
    TIOParamsVals p;
    TMemoryStream s;
    EXPECT_EQ(Write(s, false, b.get(), p), 1);
    const TTiffDirectories d = Directories(s, 0);
    EXPECT_EQ(d.Vars.StripOffsets.size(), r.strips) << r.height;
    EXPECT_EQ(d.Vars.RowsPerStrip, r.rowsPerStrip) << r.height;
  }
}

TEST(TiffWriter, InsertPlacesTheImageAtItsIndex) {
  InstallCoders();
  TMemoryStream s;
  TIOParamsVals p;
  auto a = Solid(3, 2, 10);
  auto b = Solid(3, 2, 20);
  auto c = Solid(3, 2, 30);
  Write(s, false, a.get(), p);
  p.SetAllImageIndexes(7);
  EXPECT_EQ(Write(s, true, b.get(), p), 2);
  p.SetAllImageIndexes(0);
  EXPECT_EQ(Write(s, true, c.get(), p), 3);
  const uint8_t firstPixel[3] = {30, 10, 20};
  for (int32_t i = 0; i < 3; ++i) {
    s.SetPosition(0);
    TIOParamsVals rp;
    rp.SetAllImageIndexes(i);
    TIMBitmap back;
    const TiffReadBack rb = ReadTiffBack(s, rp, &back);
    ASSERT_TRUE(rb.ok) << rb.tag;
    EXPECT_EQ(rb.count, 3);
    EXPECT_EQ(back.GetPixelAsRGB(0, 0).Red, firstPixel[i]) << i;
  }
}

TEST(TiffWriter, InsertIntoALoopingChainEndsAndBigEndianFilesAreRefused) {
  InstallCoders();
  TMemoryStream s;
  TIOParamsVals p;
  auto a = Solid(3, 2, 10);
  Write(s, false, a.get(), p);
  // Point the only directory's next link back at itself.
  const uint8_t* m = s.Memory();
  const uint32_t ifd = m[4] | (m[5] << 8) | (m[6] << 16) | (uint32_t{m[7]} << 24);
  const uint32_t n = m[ifd] | (m[ifd + 1] << 8);
  std::memcpy(s.Memory() + ifd + 2 + 12 * n, &ifd, 4);
  p.SetAllImageIndexes(5);
  bool ok = false;
  EXPECT_EQ(Write(s, true, a.get(), p, &ok), 2);
  EXPECT_TRUE(ok);
  TMemoryStream be;
  be.WriteBuffer("MM\0*\0\0\0\0", 8);
  EXPECT_EQ(Write(be, true, a.get(), p, &ok), 0);
  EXPECT_FALSE(ok);
}

// A picture of no pixels is not written, as a new file or into one: the
// abort byte is set and the stream keeps what it held. (No bitmap at all
// writes the directory of an EXIF block.)
TEST(TiffWriter, AnEmptyPictureIsRefusedAndNothingIsWritten) {
  InstallCoders();
  TIMBitmap empty;
  ASSERT_TRUE(empty.IsEmpty());
  TIOParamsVals p;
  TMemoryStream fresh;
  bool ok = true;
  Write(fresh, false, &empty, p, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(fresh.GetSize(), 0);

  TMemoryStream file;
  auto a = Solid(3, 2, 10);
  Write(file, false, a.get(), p);
  const std::vector<uint8_t> before(file.Memory(), file.Memory() + file.GetSize());
  p.SetAllImageIndexes(1);
  Write(file, true, &empty, p, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(std::vector<uint8_t>(file.Memory(), file.Memory() + file.GetSize()), before);
}

TEST(TiffWriter, ZipLevelsOutsideTheRangeAreHeldToIt) {
  InstallCoders();
  for (int32_t level : {-5, 0, 2, 7}) {
    auto b = Solid(40, 30, 99);
    TIOParamsVals p;
    p.TiffCompression = ioTiffDeflate;
    p.TiffZipCompression = level;
    TMemoryStream s;
    bool ok = false;
    Write(s, false, b.get(), p, &ok);
    EXPECT_TRUE(ok) << level;
    s.SetPosition(0);
    TIMBitmap back;
    TIOParamsVals rp;
    const TiffReadBack rb = ReadTiffBack(s, rp, &back);
    EXPECT_EQ(back.GetPixelAsRGB(39, 29).Red, 99) << level;
  }
}

TEST(TiffWriter, AlphaChannelBecomesAFourthSampleAndComesBack) {
  InstallCoders();
  auto b = Solid(4, 2, 50);
  b->SetAlphaAt(1, 0, 77);
  for (uint8_t c : {ioTiffUncompressed, ioTiffLZW, ioTiffPackBits}) {
    TIOParamsVals p;
    p.TiffCompression = c;
    TMemoryStream s;
    Write(s, false, b.get(), p);
    const TTiffDirectories d = Directories(s, 0);
    EXPECT_EQ(d.Vars.SamplesPerPixel, 4);
    EXPECT_EQ(d.Vars.Predictor, 1);
    s.SetPosition(0);
    TIMBitmap back;
    TIOParamsVals rp;
    const TiffReadBack rb = ReadTiffBack(s, rp, &back);
    const auto& mask = rb.mask;
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetPixel(1, 0), 77);
    EXPECT_EQ(mask->GetPixel(0, 0), 255);
  }
}

TEST(TiffWriter, ExifTagsWithoutABitmapRoundTrip) {
  TIOParamsVals p;
  p.ExifHasExifData = 1;
  p.ExifMake = "Maker";
  p.ExifModel = "Model X";
  p.ExifExposureTime = 0.004;
  p.ExifFNumber = 2.8;
  p.ExifISOSpeedRatings = {200, 0};
  p.ExifExifVersion = "0230";
  p.ExifDateTimeOriginal = "2024:01:02 03:04:05";
  p.ExifUserCommentCode = std::string("ASCII\0\0\0", 8);
  p.ExifUserComment = "hello";
  p.ExifXPTitle = "Titel \xC3\xA4";
  p.ExifGPSVersionID = "2.2.0.0";
  p.ExifGPSLatitudeRef = "N";
  p.ExifGPSLatitude = {48, 8, 30.5};
  p.ExifGPSAltitudeRef = "0";
  p.ExifGPSAltitude = 512.25;
  p.SetTiffOrientation(6);
  p.SetExifXResolution(72);
  p.SetExifYResolution(72);
  TMemoryStream s;
  bool ok = false;
  Write(s, false, nullptr, p, &ok);
  ASSERT_TRUE(ok);
  s.SetPosition(0);
  TIOParamsVals r;
  const TiffReadBack rb = ReadTiffBack(s, r, nullptr, {.NoAlpha = true, .Relative = true, .ParamsOnly = true});
  // A tag structure without an image size is no image: the read reports
  // it, with every field read before kept.
  EXPECT_EQ(rb.tag, "no-size");
  EXPECT_EQ(r.ExifHasExifData, 1);
  EXPECT_EQ(r.ExifMake, "Maker");
  EXPECT_EQ(r.ExifModel, "Model X");
  EXPECT_NEAR(r.ExifExposureTime, 0.004, 1e-9);
  EXPECT_NEAR(r.ExifFNumber, 2.8, 1e-9);
  EXPECT_EQ(r.ExifISOSpeedRatings[0], 200);
  EXPECT_EQ(r.ExifExifVersion, "0230");
  EXPECT_EQ(r.ExifDateTimeOriginal, "2024:01:02 03:04:05");
  EXPECT_EQ(r.ExifUserComment, "hello");
  EXPECT_EQ(r.ExifXPTitle, "Titel \xC3\xA4");
  EXPECT_EQ(r.ExifGPSVersionID, "2.2.0.0");
  EXPECT_EQ(r.ExifGPSLatitudeRef, std::string("N", 1));
  EXPECT_NEAR(r.ExifGPSLatitude[2], 30.5, 1e-9);
  EXPECT_NEAR(r.ExifGPSAltitude, 512.25, 1e-9);
  EXPECT_EQ(r.ExifGPSAltitudeRef, "0");
  EXPECT_EQ(r.TiffOrientation, 6);
  EXPECT_EQ(r.DpiX, 72);
  EXPECT_EQ(r.ExifExposureMode, 0);  // absent tags read 0
}

TEST(InteropTiffExif, ExiftoolReadsTheTagsWeWrite) {
  REQUIRE_TOOLS("exiftool");
  InstallCoders();
  TIOParamsVals p;
  p.ExifHasExifData = 1;
  p.ExifMake = "Maker";
  p.ExifModel = "Model X";
  p.ExifFNumber = 2.8;
  p.ExifISOSpeedRatings = {400, 0};
  p.ExifExifVersion = "0230";
  p.ExifGPSVersionID = "2.2.0.0";
  p.ExifGPSLatitudeRef = "N";
  p.ExifGPSLatitude = {48, 8, 30};
  p.SetTiffOrientation(3);
  p.SetExifXResolution(300);
  p.SetExifYResolution(300);
  auto b = Solid(8, 4, 120);
  TMemoryStream s;
  bool ok = false;
  Write(s, false, b.get(), p, &ok);
  ASSERT_TRUE(ok);
  TempFolder dir;
  s.SaveToFile(dir / "exif.tif");
  std::string out;
  FILE* f = popen(("exiftool -a -G1 -n -s " + (dir / "exif.tif") + " 2>&1").c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) out.append(buf, n);
  pclose(f);
  for (const char* want : {"[IFD0]          Make                            : Maker",
                           "[IFD0]          Model                           : Model X",
                           "[IFD0]          Orientation                     : 3",
                           "[IFD0]          XResolution                     : 300",
                           "[ExifIFD]       FNumber                         : 2.8",
                           "[ExifIFD]       ISO                             : 400",
                           "[ExifIFD]       ExifVersion                     : 0230",
                           "[GPS]           GPSVersionID                    : 2 2 0 0",
                           "[GPS]           GPSLatitudeRef                  : N",
                           "[GPS]           GPSLatitude                     : 48.1416666666667"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
}

}  // namespace

namespace {

TEST(TiffWriterJpeg, ExifBlockWithAnOldStyleJpegThumbnailReadsBack) {
  InstallCoders();
  // The EXIF block layout: the tags, then the thumbnail inserted as image 1.
  TIOParamsVals p;
  p.ExifHasExifData = 1;
  p.ExifMake = "Maker";
  TMemoryStream s;
  bool ok = false;
  Write(s, false, nullptr, p, &ok);
  ASSERT_TRUE(ok);
  auto thumb = Solid(160, 120, 0);
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 160; ++x) thumb->SetPixel24(x, y, TIMRGB{static_cast<uint8_t>(x), 60, 200});
  TIOParamsVals tp;
  tp.SetAllImageIndexes(1);
  tp.TiffCompression = ioTiffOldJPEG;
  s.SetPosition(0);
  EXPECT_EQ(Write(s, true, thumb.get(), tp, &ok), 2);
  ASSERT_TRUE(ok);
  // Read as the EXIF loader does: six bytes into a buffer, offsets relative.
  TMemoryStream block;
  block.WriteBuffer("Exif\0\0", 6);
  block.WriteBuffer(s.Memory(), s.GetSize());
  block.SetPosition(6);
  TIOParamsVals r;
  r.SetAllImageIndexes(1);
  TIMBitmap back;
  const TiffReadBack rb = ReadTiffBack(block, r, &back, {.Thumbnail = true, .NoAlpha = true, .Relative = true});
  ASSERT_TRUE(rb.ok) << rb.tag;
  EXPECT_EQ(rb.count, 2);
  ASSERT_EQ(back.Width(), 160);
  ASSERT_EQ(back.Height(), 120);
  const TIMRGB c = back.GetPixelAsRGB(100, 50);
  EXPECT_NEAR(c.Red, 200, 12);
  EXPECT_NEAR(c.Green, 60, 12);
  EXPECT_NEAR(c.Blue, 100, 12);
}

TEST(InteropTiffWriteJpeg, Tiff2rgbaDecodesOurJpegStrips) {
  REQUIRE_TOOLS("tiff2rgba", "tifftopnm");
  InstallCoders();
  // A smooth picture: JPEG keeps it close, and decoders agree on it.
  Pnm src = PatternImage(64, 48, 3, 255, 21);
  for (int32_t y = 0; y < src.height; ++y)
    for (int32_t x = 0; x < src.width; ++x)
      for (int32_t c = 0; c < 3; ++c)
        src.samples[(static_cast<size_t>(y) * src.width + x) * 3 + c] = static_cast<uint16_t>(std::min(255, x * 2 + y * (c + 1)));
  for (uint8_t space : {uint8_t{2}, uint8_t{0}}) {
    auto b = TIMBitmap::CreateSized(src.width, src.height, im24RGB);
    for (int32_t y = 0; y < src.height; ++y)
      for (int32_t x = 0; x < src.width; ++x)
        b->SetPixel24(x, y, TIMRGB{static_cast<uint8_t>(src.At(x, y, 2)), static_cast<uint8_t>(src.At(x, y, 1)),
                                   static_cast<uint8_t>(src.At(x, y, 0))});
    TIOParamsVals p;
    p.TiffCompression = ioTiffJPEG;
    p.TiffJpegQuality = 95;
    p.TiffJpegColorSpace = space;
    TMemoryStream s;
    bool ok = false;
    Write(s, false, b.get(), p, &ok);
    ASSERT_TRUE(ok);
    TempFolder dir;
    s.SaveToFile(dir / "j.tif");
    ASSERT_TRUE(RunTool("tiff2rgba -n " + (dir / "j.tif") + " " + (dir / "rgba.tif")));
    ASSERT_TRUE(RunTool("tifftopnm " + (dir / "rgba.tif") + " > " + (dir / "ref.pnm")));
    Pnm ref;
    ASSERT_TRUE(ReadPnm(dir / "ref.pnm", ref));
    // Lossy at quality 95 with chroma subsampling: close to the source.
    int64_t total = 0;
    for (size_t i = 0; i < ref.samples.size(); ++i) total += std::abs(int(ref.samples[i]) - int(src.samples[i]));
    EXPECT_LT(total / static_cast<int64_t>(ref.samples.size()), 4) << int(space);
    // Our reader agrees with libtiff's decode.
    s.SetPosition(0);
    TIMBitmap back;
    TIOParamsVals r;
    const TiffReadBack rb = ReadTiffBack(s, r, &back);
    ASSERT_TRUE(rb.ok) << rb.tag;
    ExpectSamePixels(back, ref, "our jpeg strip", 8);
  }
}

}  // namespace

namespace {

TEST(TiffWriter, FormatsWithoutATiffLayoutAreWrittenAsRgbAndCmykAndRgb48RoundTrip) {
  InstallCoders();
  struct Row {
    TIMPixelFormatKind format;
    TIMPixelFormatKind readAs;
  } rows[] = {{im32RGBX, im24RGB}, {imCIELab, im24RGB}, {imCMYK, imCMYK}, {imRGB48, imRGB48}};
  for (const Row& r : rows) {
    auto src = Solid(6, 3, 200);
    auto b = TIMBitmap::CreateSized(6, 3, r.format);
    b->ConvertPixelFormat(*src);
    TIOParamsVals p;
    TMemoryStream s;
    bool ok = false;
    Write(s, false, b.get(), p, &ok);
    ASSERT_TRUE(ok) << PixelFormatName(r.format);
    s.SetPosition(0);
    TIMBitmap back;
    TIOParamsVals rp;
    rp.IsNativePixelFormat = 1;
    const TiffReadBack rb = ReadTiffBack(s, rp, &back);
    ASSERT_TRUE(rb.ok) << rb.tag;
    EXPECT_EQ(back.CurrentPixelFormat(), r.readAs) << PixelFormatName(r.format);
    // CIELab holds L* in steps of 0.4: a few levels of gray are lost on the way.
    EXPECT_NEAR(back.GetPixelAsRGB(5, 2).Red, 200, 6) << PixelFormatName(r.format);
  }
}

}  // namespace

}  // namespace tiffwrite_test
