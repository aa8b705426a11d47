// Detection, saves without a writer, stream headers and source-text export.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "imaging/io/common/ioprogress.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"
#include "imaging/io/wrappers/iodetect.h"
#include "imaging/io/metadata/immarkers.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/io/wrappers/iojpegmarkers.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace entrypoints_test {

namespace {

Bytes Encoded(int32_t kind) {
  wraptest::InstallCoders();
  TImagingIO io;
  io.WorkBitmap()->AssignFrom(*MakeRgb(8, 8, [](int32_t x, int32_t) { return Rgb(x * 30, 0, 0); }));
  TMemoryStream s;
  io.SaveStreamAs(s, kind);
  return BytesOf(s);
}

}  // namespace

TEST(IODetect, TableOfHeaderCases) {
  Bytes gif12;
  PutText(gif12, "GIF89a");
  gif12.resize(12, 0);
  Bytes pcx128(128, 0), pcx129(129, 0);
  pcx128[0] = pcx129[0] = 10;
  pcx128[1] = pcx129[1] = 5;
  Bytes jfifHeader;
  PutText(jfifHeader, "JFIF");
  jfifHeader.resize(16, 0);
  Bytes jfifOther = jfifHeader;
  jfifOther[4] = 'X';
  struct Case {
    const char* Name;
    Bytes Data;
    int32_t Kind;
  } cases[] = {
      {"GIF magic in 12 bytes is too short", gif12, ioUnknown},
      {"PCX signature needs more than 128 bytes", pcx128, ioUnknown},
      {"PCX signature at 129 bytes", pcx129, ioPCX},
      {"JFIF stream header", jfifHeader, ioJPEG},
      {"JFIF followed by another byte", jfifOther, ioUnknown},
      {"PNG", Encoded(ioPNG), ioPNG},
      {"TIFF", Encoded(ioTIFF), ioTIFF},
      {"JPEG", Encoded(ioJPEG), ioJPEG},
      {"Targa", Encoded(ioTGA), ioTGA},
      {"empty", {}, ioUnknown},
  };
  for (const Case& c : cases) {
    auto s = StreamOf(c.Data);
    EXPECT_EQ(DetectStreamFormat(*s), c.Kind) << c.Name;
    EXPECT_EQ(s->GetPosition(), 0) << c.Name;
  }
}

TEST(IODetect, StartsAtThePositionAndPutsItBack) {
  Bytes data(1000, 0xAB);
  const Bytes png = Encoded(ioPNG);
  data.insert(data.end(), png.begin(), png.end());
  auto s = StreamOf(data);
  s->SetPosition(1000);
  EXPECT_EQ(DetectStreamFormat(*s), ioPNG);
  EXPECT_EQ(s->GetPosition(), 1000);
}

TEST(IODetect, StrictReconcilesContentWithTheExtension) {
  TempFolder dir;
  WriteFileBytes(dir / "png.jpg", Encoded(ioPNG));
  EXPECT_EQ(DetectFileFormat(dir / "png.jpg", true), ioUnknown);
  EXPECT_EQ(DetectFileFormat(dir / "png.jpg", false), ioPNG);
  WriteFileBytes(dir / "icon.cur", Encoded(ioICO));
  EXPECT_EQ(DetectFileFormat(dir / "icon.cur", true), ioCUR);
  WriteFileBytes(dir / "png.unknownext", Encoded(ioPNG));
  EXPECT_EQ(DetectFileFormat(dir / "png.unknownext", true), ioUnknown);
  EXPECT_EQ(DetectFileFormat(dir / "missing.png", false), ioUnknown);
  // The parameter probe uses the strict answer.
  TImagingIO io;
  io.ProbeFileParams(dir / "png.jpg");
  EXPECT_EQ(io.Parameters().FileKind, ioUnknown);
  io.ProbeFileParams(dir / "icon.cur");
  EXPECT_EQ(io.Parameters().FileKind, ioCUR);
}

TEST(IOSaveByExtension, ExtensionsWithoutAWriterCreateNoFileAndSetTheAbortByte) {
  TempFolder dir;
  for (const char* name : {"a.xif", "a.cur", "a.nosuch"}) {
    TImagingIO io;
    io.WorkBitmap()->AllocateImage(4, 4, im24RGB);
    io.SaveFileByExtension(dir / name);
    EXPECT_EQ(io.AbortFlag.load(), 1) << name;
    EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  }
}

TEST(IOSaveByExtension, PostScriptPdfAndPsdSavesWriteTheirDocuments) {
  TempFolder dir;
  const struct {
    const char* Name;
    std::string Magic;
  } cases[] = {{"a.ps", "%!PS"}, {"a.eps", "%!PS"}, {"a.pdf", "%PDF"}, {"a.psd", "8BPS"}};
  for (const auto& c : cases) {
    TImagingIO io;
    io.WorkBitmap()->AssignFrom(*MakeRgb(6, 5, [](int32_t x, int32_t y) { return Rgb(x * 40, y * 50, 7); }));
    io.SaveFileByExtension(dir / c.Name);
    EXPECT_EQ(io.AbortFlag.load(), 0) << c.Name;
    std::ifstream in(dir / c.Name, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, c.Magic) << c.Name;
  }
  // The PSD file reads back with the saved pixels.
  TImagingIO back;
  back.LoadFileByExtension(dir / "a.psd");
  ASSERT_EQ(back.AbortFlag.load(), 0);
  EXPECT_EQ(back.WorkBitmap()->Width(), 6);
  EXPECT_EQ(back.WorkBitmap()->Height(), 5);
}

TEST(IOStreamHeaders, TiffSaveWritesTheHeaderAndTheLoadSkipsIt) {
  wraptest::InstallCoders();
  TImagingIO io;
  io.StreamHeaders = true;
  io.WorkBitmap()->AssignFrom(*MakeRgb(5, 4, [](int32_t x, int32_t y) { return Rgb(x * 40, y * 50, 7); }));
  TMemoryStream s;
  s.WriteBuffer("pre", 3);
  io.SaveTiffToStream(s);
  const Bytes b = BytesOf(s);
  ASSERT_GT(b.size(), 15u);
  EXPECT_EQ(std::string(b.begin() + 3, b.begin() + 11), std::string("TIFF\0\0\0\0", 8));
  const uint32_t length = b[11] | (b[12] << 8) | (b[13] << 16) | (uint32_t(b[14]) << 24);
  EXPECT_EQ(length, b.size() - 15);
  s.WriteBuffer("tail", 4);
  TImagingIO reader;
  reader.StreamHeaders = true;
  s.SetPosition(3);
  reader.LoadTiffFromStream(s);
  EXPECT_EQ(reader.AbortFlag.load(), 0);
  EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(b.size()));
  EXPECT_EQ(wraptest::MaxDifference(*io.WorkBitmap(), *reader.WorkBitmap()), 0);
}

TEST(IOStreamHeaders, JpegLoadSkipsAJfifHeaderEvenWithHeadersOff) {
  const Bytes jpeg = Encoded(ioJPEG);
  TMemoryStream s;
  WriteStreamHeader(s, MakeStreamHeader(kStreamHeaderJpeg, static_cast<int32_t>(jpeg.size())));
  s.WriteBuffer(jpeg.data(), static_cast<int64_t>(jpeg.size()));
  s.WriteBuffer("more data", 9);
  s.SetPosition(0);
  TImagingIO io;
  io.LoadJpegFromStream(s);
  EXPECT_EQ(io.AbortFlag.load(), 0);
  EXPECT_EQ(io.WorkBitmap()->Width(), 8);
  EXPECT_EQ(s.GetPosition(), static_cast<int64_t>(12 + jpeg.size()));
}

TEST(IOStreamHeaders, LoadWithoutTheExpectedHeaderFails) {
  const Bytes tiff = Encoded(ioTIFF);
  auto s = StreamOf(tiff);
  TImagingIO io;
  io.StreamHeaders = true;
  io.LoadTiffFromStream(*s);
  EXPECT_EQ(io.AbortFlag.load(), 1);
}

// The TIFF load returns the image count the reader reports, and 0 when the
// reader does not run: a stream header that is not "TIFF", no working
// bitmap. The count of an earlier load never comes back.
TEST(IOStreamHeaders, TiffLoadReturnsTheCountOfThisRead) {
  wraptest::InstallCoders();
  auto picture = MakeRgb(4, 3, [](int32_t x, int32_t y) { return Rgb(x * 50, y * 60, 9); });
  TMemoryStream two;
  TIOParamsVals wp;
  ProgressRecord progress;
  std::atomic<uint8_t> abort{0};
  progress.Aborting = &abort;
  WriteTiffStream(two, false, picture.get(), wp, progress);
  two.SetPosition(0);
  WriteTiffStream(two, true, picture.get(), wp, progress);
  ASSERT_EQ(abort.load(), 0);
  const Bytes twoImages = BytesOf(two);
  // Behind a header the writer counts its offsets from the stream's start.
  TImagingIO writer;
  writer.StreamHeaders = true;
  writer.WorkBitmap()->AssignFrom(*picture);
  TMemoryStream headed;
  writer.SaveTiffToStream(headed);
  const Bytes withHeader = BytesOf(headed);
  struct Case {
    const char* Name;
    Bytes Data;
    bool Headers;
    bool Bitmap;
    int32_t Count;
    uint8_t Abort;
  } cases[] = {
      {"two images", twoImages, false, true, 2, 0},
      {"header expected, none there", twoImages, true, true, 0, 1},
      {"no working bitmap", twoImages, false, false, 0, 0},
      {"one image behind its header", withHeader, true, true, 1, 0},
  };
  TImagingIO io;  // one component throughout: nothing of an earlier load may come back
  TIMBitmap* own = io.WorkBitmap();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto s = StreamOf(c.Data);
    io.StreamHeaders = c.Headers;
    io.ReplaceWorkBitmap(c.Bitmap ? own : nullptr);
    EXPECT_EQ(io.LoadTiffFromStream(*s), c.Count);
    EXPECT_EQ(io.AbortFlag.load(), c.Abort);
  }
}

// A PCX stream header: "PCX2" with the data's length; any other header whose
// first three characters are "PCX" is the older one of four bytes, the data
// running to the end of the stream; anything else fails.
TEST(IOStreamHeaders, PcxHeadersOldAndNew) {
  const Bytes pcx = Encoded(ioPCX);
  auto headed = [&](const std::string& head, bool withLength) {
    Bytes b;
    PutText(b, head);
    if (withLength) Put32(b, uint32_t(pcx.size()));
    b.insert(b.end(), pcx.begin(), pcx.end());
    return b;
  };
  struct Case {
    const char* Name;
    Bytes Data;
    uint8_t Abort;
  } cases[] = {
      {"PCX2", headed(std::string("PCX2\0\0\0\0", 8), true), 0},
      {"PCX and a zero byte", headed(std::string("PCX\0", 4), false), 0},
      {"PCX and another character", headed("PCXA", false), 0},
      // The fifth byte is not zero: no "PCX2" header but the older one.
      {"PCX2 without a length", headed("PCX2", false), 0},
      {"no PCX", headed("PCY2", false), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto s = StreamOf(c.Data);
    TImagingIO io;
    io.StreamHeaders = true;
    io.LoadPcxFromStream(*s);
    EXPECT_EQ(io.AbortFlag.load(), c.Abort);
    if (c.Abort == 0) {
      EXPECT_EQ(io.WorkBitmap()->Width(), 8);
    }
  }
}

// ---- Source text -----------------------------------------------------------------------------

namespace {
// A format added at run time that writes the bytes 0..99.
void HundredBytes(TStream& s, TIMBitmap&, TIOParamsVals&, ProgressRecord&) {
  for (int i = 0; i < 100; ++i) {
    const uint8_t b = static_cast<uint8_t>(i);
    s.WriteBuffer(&b, 1);
  }
}
}  // namespace

TEST(IOSourceText, ByteArraysWriteCrLfLinesOfAtMostSeventyOddCharacters) {
  FormatRecord record;
  record.Kind = NextPluginFileKind();
  record.Extensions = "HUN";
  record.WriteProc = &HundredBytes;
  AddFormatRecord(record);
  TempFolder dir;
  TImagingIO io;
  io.WorkBitmap()->AllocateImage(2, 2, im24RGB);
  const std::string name = dir / "pic.v1.txt";
  io.SaveAsSourceText(name, record.Kind, 0);
  const std::string text = TempFolder::ReadText(name);
  std::string stem = name;
  stem[stem.find('.')] = '_';
  EXPECT_EQ(text.substr(0, 7), "const\r\n");
  EXPECT_NE(text.find("  " + stem + "_Size = 100;\r\n"), std::string::npos);
  EXPECT_NE(text.find("  " + stem + " : array [0.." + stem + "_Size-1] of byte = (\r\n"), std::string::npos);
  // The second dot stays.
  EXPECT_NE(stem.find(".txt"), std::string::npos);
  // 18 items of "$XX," fill 72 characters, then the line is written.
  EXPECT_NE(text.find("    $00,$01,$02,$03,$04,$05,$06,$07,$08,$09,$0A,$0B,$0C,$0D,$0E,$0F,$10,$11,\r\n"),
            std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 8), ",$63);\r\n");
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
  EXPECT_EQ(io.Parameters().FileName, name);

  io.SaveAsSourceText(dir / "c.txt", record.Kind, 1);
  const std::string c = TempFolder::ReadText(dir / "c.txt");
  EXPECT_EQ(c.substr(0, 12), "\\\\ Size=100\r");
  EXPECT_EQ(c.substr(c.size() - 7), ",0x63\r\n");
  RemoveFormatRecord(record.Kind);
}

TEST(IOSourceText, CharacterPictureAndItsRefusal) {
  TempFolder dir;
  TImagingIO io;
  io.WorkBitmap()->AssignFrom(*MakeRgb(2, 1, [](int32_t x, int32_t) { return x == 0 ? Rgb(255, 255, 255) : Rgb(0, 0, 0); }));
  io.SaveAsSourceText(dir / "p.txt", ioBMP, 3);
  EXPECT_EQ(TempFolder::ReadText(dir / "p.txt"), " W\r\n");
  io.Parameters().FileName = "before";
  io.WorkBitmap()->SetPixelFormat(im8g);
  io.SaveAsSourceText(dir / "g.txt", ioBMP, 3);
  EXPECT_TRUE(std::filesystem::exists(dir / "g.txt"));
  EXPECT_EQ(TempFolder::ReadText(dir / "g.txt"), "");
  EXPECT_EQ(io.Parameters().FileName, "before");
}

// ---- JPEG markers ----------------------------------------------------------------------------

namespace {
Bytes Resource(uint16_t id, const Bytes& data) {
  Bytes r;
  PutText(r, "8BIM");
  r.push_back(static_cast<uint8_t>(id >> 8));
  r.push_back(static_cast<uint8_t>(id));
  r.push_back(0);
  r.push_back(0);
  const uint32_t n = static_cast<uint32_t>(data.size());
  for (int s = 24; s >= 0; s -= 8) r.push_back(static_cast<uint8_t>(n >> s));
  r.insert(r.end(), data.begin(), data.end());
  if (n % 2) r.push_back(0);
  return r;
}
Bytes PhotoshopBlock(std::initializer_list<Bytes> resources) {
  Bytes b;
  PutText(b, "Photoshop 3.0");
  b.push_back(0);
  for (const Bytes& r : resources) b.insert(b.end(), r.begin(), r.end());
  return b;
}
}  // namespace

TEST(IOJpegMarkers, IptcMergeKeepsTheOtherResourcesAndPatchesResolution) {
  const Bytes resolution = Resource(0x03ED, Bytes(16, 0));
  const Bytes url = Resource(0x040B, Bytes{'h', 't', 't', 'p'});
  const Bytes oldIptc = Resource(0x0404, Bytes{0x1C, 2, 5, 0, 3, 'o', 'l', 'd'});
  const Bytes block = PhotoshopBlock({resolution, oldIptc, url});
  TIOParamsVals p;
  p.SetDpiX(150);
  p.SetDpiY(75);
  p.JpegMarkers.AddMarker(kMarkerAPP13, block.data(), static_cast<int32_t>(block.size()));
  p.IptcRecords.AddRecord(2, 5, "new", 3);
  PrepareJpegMarkers(p);
  ASSERT_EQ(p.JpegMarkers.Count(), 1);
  const Bytes out(p.JpegMarkers.MarkerData(0), p.JpegMarkers.MarkerData(0) + p.JpegMarkers.MarkerLength(0));
  const std::string text(out.begin(), out.end());
  // Resolution record patched in place: 150 and 75 as 16.16, units 1.
  const size_t res = text.find(std::string("8BIM\x03\xED", 6));
  ASSERT_NE(res, std::string::npos);
  EXPECT_EQ(out[res + 12], 0);
  EXPECT_EQ(out[res + 13], 150);
  EXPECT_EQ(out[res + 17], 1);
  EXPECT_EQ(out[res + 21], 75);
  EXPECT_NE(text.find(std::string(url.begin(), url.end())), std::string::npos);
  EXPECT_NE(text.find("new"), std::string::npos);
  EXPECT_EQ(text.find("old"), std::string::npos);
  // Emptied: only the IPTC resource goes.
  p.IptcRecords.Clear();
  PrepareJpegMarkers(p);
  ASSERT_EQ(p.JpegMarkers.Count(), 1);
  const std::string left(p.JpegMarkers.MarkerData(0), p.JpegMarkers.MarkerData(0) + p.JpegMarkers.MarkerLength(0));
  EXPECT_EQ(left.find(std::string("8BIM\x04\x04", 6)), std::string::npos);
  EXPECT_NE(left.find(std::string(url.begin(), url.end())), std::string::npos);
}

TEST(IOJpegMarkers, MalformedBlockIsReplacedAndShortResolutionLeftAlone) {
  TIOParamsVals p;
  const Bytes shortRes = PhotoshopBlock({Resource(0x03ED, Bytes(8, 9))});
  p.JpegMarkers.AddMarker(kMarkerAPP13, shortRes.data(), static_cast<int32_t>(shortRes.size()));
  PrepareJpegMarkers(p);
  EXPECT_EQ(Bytes(p.JpegMarkers.MarkerData(0), p.JpegMarkers.MarkerData(0) + p.JpegMarkers.MarkerLength(0)), shortRes);
  Bytes broken;
  PutText(broken, "not photoshop");
  p.JpegMarkers.Clear();
  p.JpegMarkers.AddMarker(kMarkerAPP13, broken.data(), static_cast<int32_t>(broken.size()));
  p.IptcRecords.AddRecord(2, 5, "t", 1);
  PrepareJpegMarkers(p);
  const std::string text(p.JpegMarkers.MarkerData(0), p.JpegMarkers.MarkerData(0) + p.JpegMarkers.MarkerLength(0));
  EXPECT_EQ(text.substr(0, 13), "Photoshop 3.0");
}

}  // namespace entrypoints_test
