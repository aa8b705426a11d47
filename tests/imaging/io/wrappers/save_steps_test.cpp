// What each per-format save does before and around its writer: the
// conversion of the working bitmap, the icon sizes handed on, the JPEG
// marker list, the DCX stream emptied, one-page PostScript and PDF, and
// the JPEG stream header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/io/common/ioprogress.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/metadata/immarkers.h"
#include "imaging/io/pcx/pcxcodec.h"
#include "platform/files.h"
#include "tests/imaging/io/fake_codec.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace save_steps_test {

namespace {

std::unique_ptr<TIMBitmap> Picture(TIMPixelFormatKind format) {
  auto b = MakeRgb(12, 8, [](int32_t x, int32_t y) { return Rgb(x * 20, y * 30, (x + y) % 2 ? 200 : 10); });
  if (format != im24RGB) b->SetPixelFormat(format);
  return b;
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace

// The conversion a save makes stays in the working bitmap: to 24-bit
// colour for the formats that take nothing else, none for the others; a
// PNM file keeps 48-bit colour, which a PNM stream does not.
TEST(IOSaveSteps, TheConversionOfASaveStaysInTheWorkingBitmap) {
  wraptest::InstallCoders();
  TempFolder dir;
  struct Case {
    int32_t Kind;
    const char* Ext;
    TIMPixelFormatKind From;
    TIMPixelFormatKind ToFile, ToStream;
  } cases[] = {
      {ioJPEG, "jpg", im8g, im24RGB, im24RGB},
      {ioPXM, "pgm", im8g, im24RGB, im24RGB},
      {ioPXM, "ppm", imRGB48, imRGB48, im24RGB},
      {ioPXM, "pbm", im1g, im1g, im1g},
      {ioPCX, "pcx", im8g, im24RGB, im24RGB},
      {ioTGA, "tga", im8g, im24RGB, im24RGB},
      {ioICO, "ico", im8g, im24RGB, im24RGB},
      {ioWBMP, "wbmp", im8g, im24RGB, im24RGB},
      {ioJ2K, "j2k", im8g, im24RGB, im24RGB},
      {ioPS, "ps", im8g, im24RGB, im24RGB},
      {ioPDF, "pdf", im8g, im24RGB, im24RGB},
      {ioTIFF, "tif", im8g, im8g, im8g},
      {ioPNG, "png", im8g, im8g, im8g},
      {ioBMP, "bmp", im8g, im8g, im8g},
      {ioGIF, "gif", im8g, im8g, im8g},
      {ioPSD, "psd", im8g, im8g, im8g},
      {ioTIFF, "tif", imRGB48, imRGB48, imRGB48},
  };
  for (const Case& c : cases) {
    for (bool file : {true, false}) {
      SCOPED_TRACE(std::string(c.Ext) + " from " + std::to_string(c.From) + (file ? ", file" : ", stream"));
      TImagingIO io;
      io.WorkBitmap()->AssignFrom(*Picture(c.From));
      ASSERT_EQ(io.WorkBitmap()->GetPixelFormat(), c.From);
      TMemoryStream s;
      if (file)
        io.SaveKindToFile(dir / (std::string("a.") + c.Ext), c.Kind);
      else
        io.SaveKindToStream(s, c.Kind);
      EXPECT_EQ(io.AbortFlag.load(), 0);
      EXPECT_EQ(io.WorkBitmap()->GetPixelFormat(), file ? c.ToFile : c.ToStream);
    }
  }
}

// A picture of no pixels is refused by every save, to a stream or to a
// file: the abort flag is set and nothing is written. (PNG's writer raises
// EInvalidGraphic instead, as for everything libpng refuses.)
TEST(IOSaveSteps, AnEmptyPictureIsRefusedAndNothingIsWritten) {
  wraptest::InstallCoders();
  TempFolder dir;
  int writers = 0;
  for (const TIOFormatRow& row : FormatTable()) {
    if (row.Writer == nullptr || row.Kind == ioPNG) continue;
    ++writers;
    for (bool file : {false, true}) {
      SCOPED_TRACE(std::string(row.Name) + (file ? ", file" : ", stream"));
      TImagingIO io;
      ASSERT_TRUE(io.WorkBitmap()->IsEmpty());
      const std::string name = dir / ("empty." + std::to_string(row.Kind));
      TMemoryStream s;
      if (file)
        io.SaveKindToFile(name, row.Kind);
      else
        io.SaveKindToStream(s, row.Kind);
      EXPECT_EQ(io.AbortFlag.load(), 1);
      EXPECT_EQ(s.GetSize(), 0);
      EXPECT_FALSE(FileExists(name));
    }
  }
  EXPECT_GE(writers, 13);
}

// The leading icon sizes with a width are written; a zero width ends them.
TEST(IOSaveSteps, IconSizesEndAtTheFirstZeroWidth) {
  TempFolder dir;
  struct Case {
    const char* Name;
    std::vector<TIOIcoSize> Sizes;
    std::vector<int32_t> Widths;
  } cases[] = {
      {"64, 32, none, 16", {{64, 64}, {32, 32}, {0, 0}, {16, 16}}, {64, 32}},
      {"one of 16", {{16, 16}}, {16}},
      {"48 and 24", {{48, 48}, {24, 24}}, {48, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TImagingIO io;
    io.WorkBitmap()->AssignFrom(*Picture(im24RGB));
    io.Parameters().IcoSizes = {};
    io.Parameters().IcoBitCounts = {};
    for (size_t i = 0; i < c.Sizes.size(); ++i) {
      io.Parameters().IcoSizes[i] = c.Sizes[i];
      io.Parameters().IcoBitCounts[i] = 24;
    }
    const std::string name = dir / "a.ico";
    io.SaveIcoToFile(name);
    ASSERT_EQ(io.AbortFlag.load(), 0);
    std::string data;
    ASSERT_TRUE(ReadFileToString(name, data));
    ASSERT_GE(data.size(), 6 + 16 * c.Widths.size());
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(data[at]); };
    EXPECT_EQ(byte(4) | (byte(5) << 8), int(c.Widths.size()));
    for (size_t i = 0; i < c.Widths.size(); ++i) EXPECT_EQ(byte(6 + 16 * i), c.Widths[i]) << i;
  }
}

namespace {

// A Photoshop APP13 block of the given resources (id, data).
Bytes PhotoshopBlock(const std::vector<std::pair<uint16_t, Bytes>>& resources) {
  Bytes b;
  PutText(b, std::string("Photoshop 3.0\0", 14));
  for (const auto& [id, data] : resources) {
    PutText(b, "8BIM");
    b.push_back(static_cast<uint8_t>(id >> 8));
    b.push_back(static_cast<uint8_t>(id));
    b.push_back(0);
    b.push_back(0);
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(data.size() >> s));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() % 2) b.push_back(0);
  }
  return b;
}

// The APP13 markers of a JPEG as the component reads it back.
std::vector<Bytes> App13Markers(TMemoryStream& jpeg) {
  TImagingIO io;
  jpeg.SetPosition(0);
  io.LoadJpegFromStream(jpeg);
  EXPECT_EQ(io.AbortFlag.load(), 0);
  std::vector<Bytes> out;
  const TIMMarkerList& markers = io.Parameters().JpegMarkers;
  for (int32_t i = 0; i < markers.Count(); ++i)
    if (markers.MarkerType(i) == kMarkerAPP13)
      out.emplace_back(markers.MarkerData(i), markers.MarkerData(i) + markers.MarkerLength(i));
  return out;
}

}  // namespace

// IPTC records emptied by the user build no block: the first APP13 marker
// goes, a second one stays.
TEST(IOSaveSteps, AJpegWhoseIptcRecordsWereEmptiedLosesItsFirstApp13Marker) {
  const Bytes iptcOnly = PhotoshopBlock({{0x0404, Bytes{0x1C, 2, 5, 0, 3, 'o', 'l', 'd'}}});
  Bytes notPhotoshop;
  PutText(notPhotoshop, "some other application's block");
  Bytes second;
  PutText(second, "the second block");
  struct Case {
    const char* Name;
    std::vector<Bytes> Before;
    std::vector<Bytes> After;
  } cases[] = {
      {"Photoshop block of IPTC alone", {iptcOnly}, {}},
      {"a block of another kind", {notPhotoshop}, {}},
      {"two blocks", {iptcOnly, second}, {second}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TImagingIO io;
    io.WorkBitmap()->AssignFrom(*Picture(im24RGB));
    for (const Bytes& m : c.Before)
      io.Parameters().JpegMarkers.AddMarker(kMarkerAPP13, m.data(), static_cast<int32_t>(m.size()));
    io.Parameters().IptcRecords.Clear();
    ASSERT_TRUE(io.Parameters().IptcRecords.UserChanged);
    TMemoryStream s;
    io.SaveJpegToStream(s);
    ASSERT_EQ(io.AbortFlag.load(), 0);
    EXPECT_EQ(App13Markers(s), c.After);
  }
  // Unchanged records leave the markers as they are.
  TImagingIO io;
  io.WorkBitmap()->AssignFrom(*Picture(im24RGB));
  io.Parameters().JpegMarkers.AddMarker(kMarkerAPP13, iptcOnly.data(), static_cast<int32_t>(iptcOnly.size()));
  io.Parameters().IptcRecords.UserChanged = false;
  TMemoryStream s;
  io.SaveJpegToStream(s);
  EXPECT_EQ(App13Markers(s), std::vector<Bytes>{iptcOnly});
}

// The DCX save starts from an empty stream, whatever it held.
TEST(IOSaveSteps, ADcxSaveToAStreamHoldsOnlyTheNewFile) {
  TImagingIO io;
  io.WorkBitmap()->AssignFrom(*Picture(im24RGB));
  TMemoryStream alone;
  io.SaveDcxToStream(alone);
  ASSERT_EQ(io.AbortFlag.load(), 0);
  TMemoryStream s;
  s.WriteBuffer("a stream that held something else before", 41);
  io.SaveDcxToStream(s);
  ASSERT_EQ(io.AbortFlag.load(), 0);
  EXPECT_EQ(BytesOf(s), BytesOf(alone));
  s.SetPosition(0);
  EXPECT_TRUE(IsDcxStream(s));
  TImagingIO back;
  back.LoadDcxFromStream(s);
  ASSERT_EQ(back.AbortFlag.load(), 0);
  EXPECT_EQ(wraptest::MaxDifference(*io.WorkBitmap(), *back.WorkBitmap()), 0);
}

// Each PostScript or PDF save is a whole document of one page, and no
// multi-page document is opened by it.
TEST(IOSaveSteps, PostScriptAndPdfSavesWriteOnePageDocuments) {
  TempFolder dir;
  for (bool file : {false, true}) {
    SCOPED_TRACE(file ? "file" : "stream");
    TImagingIO io;
    io.WorkBitmap()->AssignFrom(*Picture(im24RGB));
    std::string ps, pdf;
    if (file) {
      io.SavePSToFile(dir / "a.ps");
      io.SavePDFToFile(dir / "a.pdf");
      ASSERT_TRUE(ReadFileToString(dir / "a.ps", ps));
      ASSERT_TRUE(ReadFileToString(dir / "a.pdf", pdf));
    } else {
      TMemoryStream a, b;
      io.SavePSToStream(a);
      io.SavePDFToStream(b);
      ps = Text(BytesOf(a));
      pdf = Text(BytesOf(b));
    }
    EXPECT_EQ(io.AbortFlag.load(), 0);
    EXPECT_EQ(ps.rfind("%!PS", 0), 0u);
    EXPECT_NE(ps.find("%%Pages: 1"), std::string::npos);
    EXPECT_NE(ps.find("%%EOF"), std::string::npos);
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
    EXPECT_EQ(io.PsJob, nullptr);
    EXPECT_EQ(io.PdfJob, nullptr);
  }
}

// A JPEG saved behind its "JFIF" header at position P: the header holds
// the data's length, the stream stands after the data, and a load with
// headers off reads past the header to the same place.
TEST(IOSaveSteps, AJpegStreamHeaderHoldsTheLengthOfWhatFollows) {
  TImagingIO io;
  io.StreamHeaders = true;
  io.WorkBitmap()->AssignFrom(*Picture(im24RGB));
  TMemoryStream s;
  s.WriteBuffer("12345", 5);
  iotest::EventLog log;
  log.Hook(io);
  io.SaveJpegToStream(s);
  ASSERT_EQ(io.AbortFlag.load(), 0);
  EXPECT_EQ(log.finishes, 1);
  const Bytes b = BytesOf(s);
  ASSERT_GT(b.size(), 17u);
  EXPECT_EQ(Text(Bytes(b.begin() + 5, b.begin() + 13)), std::string("JFIF\0\0\0\0", 8));
  const uint32_t length = b[13] | (b[14] << 8) | (b[15] << 16) | (uint32_t(b[16]) << 24);
  EXPECT_EQ(length, b.size() - 17);
  EXPECT_EQ(b[17], 0xFF);
  EXPECT_EQ(b[18], 0xD8);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  s.WriteBuffer("after", 5);
  TImagingIO back;
  s.SetPosition(5);
  back.LoadJpegFromStream(s);
  ASSERT_EQ(back.AbortFlag.load(), 0);
  EXPECT_EQ(back.WorkBitmap()->Width(), 12);
  EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(b.size()));
}

}  // namespace save_steps_test
