// What a load leaves behind besides the picture: a stream header's length
// bounds the data a PCX picture is read from and where the stream stands
// afterwards; a header that does not match changes nothing; a failed save
// writes no header; a refused picture leaves the working bitmap empty; a
// load that succeeds leaves no failure tag.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/io/png/pngcodec.h"
#include "imaging/io/tga/tgacodec.h"
#include "tests/imaging/io/fake_codec.h"
#include "tests/imaging/io/io_test_support.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace load_outcome_test {

namespace {

// A picture of one colour with a second colour in its top left pixel.
std::unique_ptr<TIMBitmap> TwoColours(int32_t w, int32_t h, TIMRGB main, TIMRGB corner) {
  return MakeRgb(w, h, [=](int32_t x, int32_t y) { return x == 0 && y == 0 ? corner : main; });
}

// An 8-bit PCX (its palette at the end of its data) saved by the
// component into Stream at its position, with or without stream headers.
void SavePcx8(TMemoryStream& stream, TIMBitmap& picture, bool headers) {
  TImagingIO io;
  io.StreamHeaders = headers;
  io.WorkBitmap()->AssignFrom(picture);
  io.Parameters().BitsPerSample = 8;
  io.Parameters().SamplesPerPixel = 1;
  io.SavePcxToStream(stream);
  ASSERT_EQ(io.AbortFlag.load(), 0);
}

uint32_t HeaderLength(const Bytes& b, size_t at) {
  return b[at + 8] | (b[at + 9] << 8) | (b[at + 10] << 16) | (uint32_t(b[at + 11]) << 24);
}

Bytes Encoded(int32_t kind, TIMBitmap& picture) {
  wraptest::InstallCoders();
  TImagingIO io;
  io.WorkBitmap()->AssignFrom(picture);
  TMemoryStream s;
  io.SaveStreamAs(s, kind);
  EXPECT_EQ(io.AbortFlag.load(), 0) << kind;
  return BytesOf(s);
}

Bytes Encoded(int32_t kind) {
  auto picture = MakeRgb(16, 12, [](int32_t x, int32_t y) { return Rgb(x * 15, y * 20, (x * y) % 256); });
  return Encoded(kind, *picture);
}

}  // namespace

// ---- PCX behind its stream header --------------------------------------------------------------

// Two 8-bit pictures one after the other, each behind its header: each
// loads with its own palette, and the stream stands after the data its
// header announced.
TEST(IOPcxStreamHeader, TwoPicturesInOneStreamLoadEachWithItsOwnColours) {
  auto first = TwoColours(5, 4, Rgb(3, 205, 0), Rgb(250, 1, 77));
  auto second = TwoColours(6, 3, Rgb(123, 105, 180), Rgb(9, 9, 9));
  TMemoryStream s;
  SavePcx8(s, *first, true);
  const int64_t secondStart = s.GetPosition();
  SavePcx8(s, *second, true);
  const Bytes b = BytesOf(s);
  ASSERT_EQ(std::string(b.begin(), b.begin() + 8), std::string("PCX2\0\0\0\0", 8));
  ASSERT_EQ(int64_t{12} + HeaderLength(b, 0), secondStart);

  TImagingIO io;
  io.StreamHeaders = true;
  s.SetPosition(0);
  io.LoadPcxFromStream(s);
  ASSERT_EQ(io.AbortFlag.load(), 0);
  EXPECT_EQ(s.GetPosition(), secondStart);
  EXPECT_EQ(wraptest::MaxDifference(*first, *io.WorkBitmap()), 0);
  EXPECT_EQ(io.WorkBitmap()->GetPixelAsRGB(1, 1), Rgb(3, 205, 0));
  io.LoadPcxFromStream(s);
  ASSERT_EQ(io.AbortFlag.load(), 0);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  EXPECT_EQ(wraptest::MaxDifference(*second, *io.WorkBitmap()), 0);
}

// Whatever follows a picture's data in the stream is none of its data.
TEST(IOPcxStreamHeader, BytesAfterThePictureAreNotItsPalette) {
  auto picture = TwoColours(7, 5, Rgb(3, 205, 0), Rgb(40, 50, 60));
  for (size_t extra : {size_t{1}, size_t{769}, size_t{800}}) {
    SCOPED_TRACE(extra);
    TMemoryStream s;
    SavePcx8(s, *picture, true);
    const int64_t end = s.GetPosition();
    const Bytes tail(extra, 0x11);
    s.WriteBuffer(tail.data(), static_cast<int64_t>(tail.size()));
    s.SetPosition(0);
    TImagingIO io;
    io.StreamHeaders = true;
    io.LoadPcxFromStream(s);
    ASSERT_EQ(io.AbortFlag.load(), 0);
    EXPECT_EQ(wraptest::MaxDifference(*picture, *io.WorkBitmap()), 0);
    EXPECT_EQ(s.GetPosition(), end);
  }
}

// A header announcing more than the stream holds is held to what is there.
TEST(IOPcxStreamHeader, ALengthPastTheStreamReadsWhatIsThere) {
  auto picture = TwoColours(4, 4, Rgb(10, 20, 30), Rgb(200, 100, 0));
  TMemoryStream s;
  SavePcx8(s, *picture, true);
  Bytes b = BytesOf(s);
  const uint32_t huge = 0x7FFFFFF0;
  for (int i = 0; i < 4; ++i) b[8 + i] = static_cast<uint8_t>(huge >> (8 * i));
  auto in = StreamOf(b);
  TImagingIO io;
  io.StreamHeaders = true;
  io.LoadPcxFromStream(*in);
  ASSERT_EQ(io.AbortFlag.load(), 0);
  EXPECT_EQ(wraptest::MaxDifference(*picture, *io.WorkBitmap()), 0);
}

// A save that fails leaves no header behind: appended, the stream is as it
// was; into the middle of a stream, the bytes under the header come back.
TEST(IOPcxStreamHeader, AFailedSaveWritesNoHeader) {
  struct Case {
    const char* Name;
    std::string Before;
    int64_t At;
  } cases[] = {
      {"appended", "abc", 3},
      {"into an empty stream", "", 0},
      {"over bytes already there", "0123456789abcdefghij", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream s;
    if (!c.Before.empty()) s.WriteBuffer(c.Before.data(), static_cast<int64_t>(c.Before.size()));
    s.SetPosition(c.At);
    TImagingIO io;
    io.StreamHeaders = true;
    io.WorkBitmap()->ReleaseImage(true);  // nothing to save: the writer fails
    io.SavePcxToStream(s);
    EXPECT_EQ(io.AbortFlag.load(), 1);
    const Bytes b = BytesOf(s);
    EXPECT_EQ(std::string(b.begin(), b.end()), c.Before);
    EXPECT_EQ(s.GetPosition(), c.At);
  }
  // The same save of a picture writes the header with the data's length.
  TMemoryStream s;
  s.WriteBuffer("abc", 3);
  TImagingIO io;
  io.StreamHeaders = true;
  io.WorkBitmap()->AssignFrom(*TwoColours(3, 2, Rgb(1, 2, 3), Rgb(4, 5, 6)));
  io.SavePcxToStream(s);
  ASSERT_EQ(io.AbortFlag.load(), 0);
  const Bytes b = BytesOf(s);
  EXPECT_EQ(std::string(b.begin() + 3, b.begin() + 11), std::string("PCX2\0\0\0\0", 8));
  EXPECT_EQ(HeaderLength(b, 3), b.size() - 15);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
}

// ---- A stream header that does not match ----------------------------------------------------

TEST(IOStreamHeaderMismatch, SetsTheAbortFlagFiresTheFinishEventAndChangesNothingElse) {
  const Bytes tiff = Encoded(ioTIFF), pcx = Encoded(ioPCX), png = Encoded(ioPNG);
  struct Case {
    const char* Name;
    int32_t Kind;
    Bytes Data;
  } cases[] = {
      {"TIFF without a header", ioTIFF, tiff},
      {"TIFF behind a PCX header", ioTIFF, [&] {
         Bytes b;
         PutText(b, std::string("PCX2\0\0\0\0", 8));
         Put32(b, uint32_t(tiff.size()));
         b.insert(b.end(), tiff.begin(), tiff.end());
         return b;
       }()},
      {"PCX without a header", ioPCX, pcx},
      {"PCX behind a TIFF header", ioPCX, [&] {
         Bytes b;
         PutText(b, std::string("TIFF\0\0\0\0", 8));
         Put32(b, uint32_t(pcx.size()));
         b.insert(b.end(), pcx.begin(), pcx.end());
         return b;
       }()},
      {"PCX: fewer than 12 bytes", ioPCX, Bytes{'P', 'C', 'X', '2', 0}},
      {"TIFF: a PNG", ioTIFF, png},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TImagingIO io;
    iotest::FakeView view;
    TIMBitmap lent;
    lent.AssignFrom(*MakeRgb(3, 2, [](int32_t x, int32_t) { return Rgb(x * 80, 7, 9); }));
    lent.GetAlphaBitmap()->FillWithValue(100);
    iotest::AttachLendingView(io, view, &lent, false, false);
    io.StreamHeaders = true;
    io.Parameters().FileName = "earlier.png";
    io.Parameters().FileKind = ioPNG;
    io.Parameters().ExifHasExifData = 1;
    io.Parameters().ExifMake = "earlier camera";
    io.Parameters().SetDpiX(123);
    iotest::EventLog log;
    log.Hook(io);
    auto s = StreamOf(Bytes(5, 0xEE));
    s->SetPosition(5);
    s->WriteBuffer(c.Data.data(), static_cast<int64_t>(c.Data.size()));
    s->SetPosition(5);
    const int32_t result = io.LoadKindFromStream(*s, c.Kind);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(io.AbortFlag.load(), 1);
    EXPECT_EQ(log.finishes, 1);
    EXPECT_EQ(log.abortAtFinish, 1);
    EXPECT_EQ(io.Parameters().FileName, "earlier.png");
    EXPECT_EQ(io.Parameters().FileKind, ioPNG);
    EXPECT_EQ(io.Parameters().ExifHasExifData, 1);
    EXPECT_EQ(io.Parameters().ExifMake, "earlier camera");
    EXPECT_EQ(io.Parameters().DpiX, 123);
    EXPECT_EQ(view.changes, 0);
    EXPECT_EQ(view.updates, 0);
    EXPECT_EQ(s->GetPosition(), 5);
    ASSERT_EQ(lent.Width(), 3);
    EXPECT_EQ(lent.GetPixelAsRGB(1, 0), Rgb(80, 7, 9));
    ASSERT_TRUE(lent.HasAlphaBitmap());
    EXPECT_EQ(lent.GetAlphaBitmap()->GetPixelAsRGB(0, 0).Red, 100);
  }
}

// ---- Refusals leave the working bitmap empty -----------------------------------------------

namespace {

uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// The writer's PNG whose image data no longer inflate: the compressed
// bytes after the first few are overwritten, the chunk's check sum made
// right again, so that only the data stream is broken.
Bytes PngWithBrokenDataStream() {
  auto picture = MakeRgb(64, 64, [](int32_t x, int32_t y) { return Rgb((x * 37 + y * 11) % 256, (x * y) % 256, y * 4); });
  Bytes png = Encoded(ioPNG, *picture);
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = (size_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    if (std::string(png.begin() + at + 4, png.begin() + at + 8) == "IDAT" && length > 40) {
      for (size_t i = 20; i < length; ++i) png[at + 8 + i] = static_cast<uint8_t>(0xFF - i * 7);
      const uint32_t crc = Crc32(&png[at + 4], length + 4);
      for (int k = 0; k < 4; ++k) png[at + 8 + length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
      return png;
    }
    at += 12 + length;
  }
  ADD_FAILURE() << "no image data chunk";
  return png;
}

// The writer's run-length Targa cut in the middle of its pixel data.
Bytes TargaCutInAScanLine() {
  auto picture = MakeRgb(40, 30, [](int32_t x, int32_t y) { return Rgb(x * 6, (x + y) % 2 ? 250 : 0, y * 8); });
  Bytes tga = Encoded(ioTGA, *picture);
  tga.resize(18 + tga.size() / 3);
  return tga;
}

Bytes Junk() {
  Bytes b;
  PutText(b, "this is not a picture of any kind, only a few words of text");
  b.resize(600, 'x');
  return b;
}

struct Refusal {
  const char* Name;
  int32_t Kind;
  Bytes Data;
};

std::vector<Refusal> Refusals() {
  const Bytes bmp = Encoded(ioBMP), gif = Encoded(ioGIF), tiff = Encoded(ioTIFF), psd = Encoded(ioPSD);
  const Bytes pcx = Encoded(ioPCX), jpeg = Encoded(ioJPEG), pnm = Encoded(ioPXM), ico = Encoded(ioICO);
  auto cut = [](Bytes b, size_t n) {
    b.resize(n);
    return b;
  };
  Bytes badTiffDirectory = tiff;
  badTiffDirectory[4] = 0xF0;  // the first directory lies past the end
  badTiffDirectory[5] = 0xFF;
  badTiffDirectory[6] = 0xFF;
  Bytes badPcx = pcx;
  badPcx[0] = 9;  // no PCX maker byte
  return {
      {"PNG with a broken data stream", ioPNG, PngWithBrokenDataStream()},
      {"Targa cut in a scan line", ioTGA, TargaCutInAScanLine()},
      {"BMP cut inside its header", ioBMP, cut(bmp, 20)},
      {"GIF cut after its screen descriptor", ioGIF, cut(gif, 13)},
      {"TIFF whose directory lies past the end", ioTIFF, badTiffDirectory},
      {"PSD cut after its header", ioPSD, cut(psd, 30)},
      {"PCX without its maker byte", ioPCX, badPcx},
      {"JPEG that is text", ioJPEG, Junk()},
      {"JPEG cut before its frame", ioJPEG, cut(jpeg, 4)},
      {"PNM cut inside its header", ioPXM, cut(pnm, 2)},
      {"ICO that is text", ioICO, Junk()},
      {"WBMP of no size", ioWBMP, Bytes{0, 0, 0, 0}},
      {"DCX that is text", ioDCX, Junk()},
  };
}

}  // namespace

// The two fixtures that a reader refuses only after it has made the
// picture's size: the reader alone leaves that size behind, the load does
// not.
TEST(IORefusedLoads, FixturesThatAreRefusedAfterTheSizeIsMade) {
  {
    const Bytes png = PngWithBrokenDataStream();
    auto s = StreamOf(png);
    TIMBitmap b;
    TIOParamsVals p;
    TestProgress pr;
    ReadPngStream(*s, b, p, pr.Record, false);
    EXPECT_EQ(pr.Flag(), 1);
    EXPECT_EQ(b.Width(), 64);
  }
  {
    const Bytes tga = TargaCutInAScanLine();
    auto s = StreamOf(tga);
    TIMBitmap b;
    TIOParamsVals p;
    TestProgress pr;
    std::unique_ptr<TIMMask> mask;
    ReadTga(*s, b, p, pr.Record, false, mask, false);
    EXPECT_EQ(pr.Flag(), 1);
    EXPECT_EQ(b.Width(), 40);
  }
}

// Every refusal, from a stream or a file, into a component holding an
// earlier picture with an alpha channel or into a fresh one: the abort
// flag, and no picture at all.
TEST(IORefusedLoads, EveryRefusalLeavesTheWorkingBitmapEmpty) {
  wraptest::InstallCoders();
  TempFolder dir;
  for (const Refusal& r : Refusals()) {
    for (int variant = 0; variant < 4; ++variant) {
      const bool file = variant & 1, earlier = variant & 2;
      SCOPED_TRACE(std::string(r.Name) + (file ? ", file" : ", stream") + (earlier ? ", earlier picture" : ""));
      TImagingIO io;
      if (earlier) {
        io.WorkBitmap()->AssignFrom(*MakeRgb(9, 7, [](int32_t x, int32_t) { return Rgb(x * 20, 1, 2); }));
        io.WorkBitmap()->GetAlphaBitmap()->FillWithValue(50);
      }
      iotest::EventLog log;
      log.Hook(io);
      if (file) {
        const std::string name = dir / "refused.bin";
        WriteFileBytes(name, r.Data);
        io.LoadKindFromFile(name, r.Kind);
      } else {
        auto s = StreamOf(r.Data);
        io.LoadKindFromStream(*s, r.Kind);
      }
      EXPECT_EQ(io.AbortFlag.load(), 1);
      EXPECT_EQ(log.finishes, 1);
      EXPECT_TRUE(io.WorkBitmap()->IsEmpty()) << io.WorkBitmap()->Width() << " x " << io.WorkBitmap()->Height();
      EXPECT_FALSE(io.WorkBitmap()->HasAlphaBitmap());
      EXPECT_EQ(io.Parameters().FileKind, r.Kind);
      EXPECT_NE(LastIOErrorTag(), "");
    }
  }
}

// A class-library bitmap a view lends is emptied in place and stays the
// one the component works on: the next load fills it again.
TEST(IORefusedLoads, AWrappedClassLibraryBitmapIsEmptiedAndStaysWrapped) {
  wraptest::InstallCoders();
  TImagingIO io;
  iotest::FakeView view;
  auto vcl = iotest::MakeVcl(6, 4);
  view.vcl = vcl.get();
  io.SetAttachedImaging(&view);
  auto refused = StreamOf(PngWithBrokenDataStream());
  io.LoadPngFromStream(*refused);
  EXPECT_EQ(io.AbortFlag.load(), 1);
  EXPECT_EQ(vcl->Width() * vcl->Height(), 0);
  EXPECT_TRUE(io.WorkBitmap()->IsEmpty());
  auto good = StreamOf(Encoded(ioPNG));
  io.LoadPngFromStream(*good);
  ASSERT_EQ(io.AbortFlag.load(), 0);
  EXPECT_EQ(vcl->Width(), 16);
  EXPECT_EQ(vcl->Height(), 12);
  EXPECT_EQ(io.AttachedVclBitmap(), vcl.get());
}

// Headerless raw pixels are read into the bitmap as the caller made it:
// its size and pixel format are the layout, and a refusal keeps them.
TEST(IORefusedLoads, RawPixelsKeepTheBitmapTheCallerMade) {
  TImagingIO io;
  io.WorkBitmap()->AllocateImage(4, 3, im24RGB);
  io.Parameters().RawRowAlign = 0;
  auto s = StreamOf(Bytes(36, 7));
  io.LoadRawPixelsFromStream(*s);
  EXPECT_EQ(io.AbortFlag.load(), 1);
  EXPECT_EQ(io.WorkBitmap()->Width(), 4);
  EXPECT_EQ(io.WorkBitmap()->Height(), 3);
  EXPECT_EQ(io.WorkBitmap()->GetPixelFormat(), im24RGB);
}

// A load the user stops is no picture either.
TEST(IORefusedLoads, ALoadStoppedByTheUserLeavesNoPicture) {
  const Bytes png = Encoded(ioPNG);
  TImagingIO io;
  io.OnProgress = [&io](TObject*, int32_t) { io.AbortFlag.store(1); };
  auto s = StreamOf(png);
  io.LoadPngFromStream(*s);
  EXPECT_EQ(io.AbortFlag.load(), 1);
  EXPECT_TRUE(io.WorkBitmap()->IsEmpty());
}

// ---- A load that succeeds leaves no failure tag ---------------------------------------------

namespace {

// A little-endian TIFF structure: directories of (tag, type, count, value)
// entries, each directory's next-directory offset given.
struct TEntry {
  uint16_t Tag, Type;
  uint32_t Count, Value;
};
Bytes TiffDirectory(const std::vector<TEntry>& entries, uint32_t next) {
  Bytes b;
  Put16(b, uint16_t(entries.size()));
  for (const TEntry& e : entries) {
    Put16(b, e.Tag);
    Put16(b, e.Type);
    Put32(b, e.Count);
    Put32(b, e.Value);
  }
  Put32(b, next);
  return b;
}
Bytes ExifBlock(const Bytes& tiff) {
  Bytes b;
  PutText(b, std::string("Exif\0\0", 6));
  b.insert(b.end(), tiff.begin(), tiff.end());
  return b;
}
Bytes LittleEndianHead(uint32_t firstDirectory) {
  Bytes b{'I', 'I', 42, 0};
  Put32(b, firstDirectory);
  return b;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The writer's JPEG with the given application markers right after its
// start-of-image marker.
Bytes JpegWithMarkers(const std::vector<std::pair<uint8_t, Bytes>>& markers) {
  const Bytes jpeg = Encoded(ioJPEG);
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  for (const auto& [type, data] : markers) {
    out.push_back(0xFF);
    out.push_back(type);
    const size_t n = data.size() + 2;
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin(), data.end());
  }
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

struct OddExif {
  const char* Name;
  Bytes Jpeg;
};

std::vector<OddExif> OddExifJpegs() {
  const TEntry orientation{0x0112, 3, 1, 6};
  const Bytes oneDirectory = Cat({LittleEndianHead(8), TiffDirectory({orientation}, 0)});
  // A second directory that names a JPEG thumbnail but gives no size, and
  // one that lies past the block.
  const Bytes sizelessThumb = Cat({LittleEndianHead(8), TiffDirectory({orientation}, 26),
                                   TiffDirectory({{0x0103, 3, 1, 6}, {0x0201, 4, 1, 2000}, {0x0202, 4, 1, 50}}, 0)});
  const Bytes thumbPastTheEnd = Cat({LittleEndianHead(8), TiffDirectory({orientation}, 5000)});
  Bytes mpf;
  PutText(mpf, std::string("MPF\0", 4));
  mpf.insert(mpf.end(), oneDirectory.begin(), oneDirectory.end());
  return {
      {"one directory, no thumbnail", JpegWithMarkers({{0xE1, ExifBlock(oneDirectory)}})},
      {"a directory offset past the block", JpegWithMarkers({{0xE1, ExifBlock(LittleEndianHead(4000))}})},
      {"the TIFF head alone", JpegWithMarkers({{0xE1, ExifBlock(Bytes{'I', 'I', 42, 0})}})},
      {"a directory of no entries", JpegWithMarkers({{0xE1, ExifBlock(Cat({LittleEndianHead(8), TiffDirectory({}, 0)}))}})},
      {"a thumbnail directory without a size", JpegWithMarkers({{0xE1, ExifBlock(sizelessThumb)}})},
      {"a thumbnail directory past the block", JpegWithMarkers({{0xE1, ExifBlock(thumbPastTheEnd)}})},
      {"the prefix alone", JpegWithMarkers({{0xE1, ExifBlock({})}})},
      {"a multi-picture file", Cat({JpegWithMarkers({{0xE1, ExifBlock(oneDirectory)}, {0xE2, mpf}}), Encoded(ioJPEG)})},
  };
}

}  // namespace

TEST(IOLoadTags, ALoadThatSucceedsLeavesNoFailureTag) {
  wraptest::InstallCoders();
  TempFolder dir;
  const Bytes refused = Junk();
  for (const OddExif& c : OddExifJpegs()) {
    SCOPED_TRACE(c.Name);
    // Through the component, from a stream and from a file, after a load
    // that failed.
    for (bool file : {false, true}) {
      TImagingIO io;
      auto bad = StreamOf(refused);
      io.LoadJpegFromStream(*bad);
      ASSERT_EQ(io.AbortFlag.load(), 1);
      ASSERT_NE(LastIOErrorTag(), "");
      if (file) {
        WriteFileBytes(dir / "odd.jpg", c.Jpeg);
        io.LoadJpegFromFile(dir / "odd.jpg");
      } else {
        auto s = StreamOf(c.Jpeg);
        io.LoadJpegFromStream(*s);
      }
      EXPECT_EQ(io.AbortFlag.load(), 0);
      EXPECT_EQ(io.WorkBitmap()->Width(), 16);
      EXPECT_EQ(LastIOErrorTag(), "") << (file ? "file" : "stream");
      EXPECT_EQ(LastIOErrorMessage(), "");
    }
    // The reader alone, as the gallery calls it.
    auto s = StreamOf(c.Jpeg);
    TIMBitmap b;
    TIOParamsVals p;
    TestProgress pr;
    ReadJpegStream(*s, b, p, pr.Record, {.ReadMetadata = true});
    EXPECT_EQ(pr.Flag(), 0);
    EXPECT_EQ(LastIOErrorTag(), "");
  }
}

// A failure inside a read that the read passes over does not hide the
// damage note of the read around it, nor the failure of that read.
TEST(IOLoadTags, InnerReadsKeepTheOuterNoteAndTheOuterFailureStays) {
  ProgressRecord outer;
  std::atomic<uint8_t> outerAbort{0};
  outer.Aborting = &outerAbort;
  const bool ok = GuardReader(outer, [&] {
    NoteDamagedData("tag-outer", "the outer data end early");
    ProgressRecord inner;
    std::atomic<uint8_t> innerAbort{0};
    inner.Aborting = &innerAbort;
    EXPECT_FALSE(GuardReader(inner, [] { throw std::runtime_error("inner"); }));
    EXPECT_NE(LastIOErrorTag(), "");
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(LastIOErrorTag(), "");
  EXPECT_EQ(LastIODamage(), "the outer data end early");
  // The next outermost read starts without the note.
  EXPECT_FALSE(GuardReader(outer, [] { throw std::runtime_error("outer"); }));
  EXPECT_NE(LastIOErrorTag(), "");
  EXPECT_EQ(LastIODamage(), "");
}

}  // namespace load_outcome_test
