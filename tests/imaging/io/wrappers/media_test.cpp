// Camera raw files and metafiles through the I/O component's entry points:
// detection, loads by extension, content and kind, and the probes.
#include <gtest/gtest.h>

#include <string>

#include "imaging/io/iodefaults.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"
#include "imaging/io/wrappers/iodetect.h"
#include "tests/imaging/iocomponent/camera/camraw_test_support.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/platform/gdi/metafile/metafile_builders.h"
#include "tests/support/outside_tools.h"
#include "tests/support/temp_folder.h"

namespace media_test {

namespace {

uint16_t Grey(int, int, int) { return 2000; }

// A component that counts its finish events.
struct CountingIO {
  TImagingIO io;
  int finished = 0;
  CountingIO() {
    wraptest::InstallCoders();
    io.OnFinishWork = [this](TObject*) { ++finished; };
  }
};

}  // namespace

TEST(IOCameraRaw, DetectedAndLoadedByEveryEntryPoint) {
  const Bytes dng = MakeBayerDng(64, 48, Grey);
  TempFolder dir;
  // A camera raw extension, a name no format claims, and a TIFF name.
  for (const char* name : {"shot.nef", "shot.dng", "shot.tif"}) WriteFileBytes(dir / name, dng);
  {
    auto s = StreamOf(dng);
    EXPECT_EQ(DetectStreamFormat(*s), ioRAW);
    EXPECT_EQ(DetectFileFormat(dir / "shot.nef", true), ioRAW);
    EXPECT_EQ(DetectFileFormat(dir / "shot.dng", false), ioRAW);
    EXPECT_EQ(DetectFileFormat(dir / "shot.tif", true), ioUnknown);  // the extension says otherwise
  }
  struct Case {
    const char* Name;
    std::function<void(TImagingIO&)> Load;
    std::string FileName;
  } cases[] = {
      {"stream detected", [&](TImagingIO& io) { auto s = StreamOf(dng); io.LoadStreamDetected(*s); }, ""},
      {"stream as raw", [&](TImagingIO& io) { auto s = StreamOf(dng); io.LoadRawFromStream(*s); }, ""},
      {"file by extension", [&](TImagingIO& io) { io.LoadFileByExtension(dir / "shot.nef"); }, dir / "shot.nef"},
      {"file detected", [&](TImagingIO& io) { io.LoadFileDetected(dir / "shot.dng"); }, dir / "shot.dng"},
      {"file as raw", [&](TImagingIO& io) { io.LoadFileAs(dir / "shot.tif", ioRAW); }, dir / "shot.tif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CountingIO t;
    t.io.Parameters().SetDpiX(1);  // unset resolutions are reset by the load
    c.Load(t.io);
    EXPECT_EQ(t.io.AbortFlag.load(), 0);
    EXPECT_EQ(t.finished, 1);
    EXPECT_EQ(t.io.Parameters().FileKind, ioRAW);
    EXPECT_EQ(t.io.Parameters().FileName, c.FileName);
    EXPECT_EQ(t.io.Parameters().DpiX, DefaultDpiX);
    EXPECT_EQ(t.io.WorkBitmap()->Width(), 62);
    EXPECT_EQ(t.io.WorkBitmap()->Height(), 46);
    EXPECT_EQ(t.io.WorkBitmap()->GetPixelFormat(), im24RGB);
  }
  // The native pixel format keeps 16 bits a sample.
  CountingIO native;
  native.io.SetNativePixelFormat(true);
  native.io.LoadFileByExtension(dir / "shot.nef");
  EXPECT_EQ(native.io.WorkBitmap()->GetPixelFormat(), imRGB48);
  EXPECT_EQ(native.io.Parameters().BitsPerSample, 16);
}

TEST(IOCameraRaw, ProbesAndFailures) {
  const Bytes dng = MakeBayerDng(64, 48, Grey);
  TempFolder dir;
  WriteFileBytes(dir / "shot.nef", dng);
  // The stream probe runs the reader; the file probe asks the format
  // record, which describes nothing.
  CountingIO t;
  auto s = StreamOf(dng);
  t.io.ProbeStreamParams(*s);
  EXPECT_EQ(t.io.Parameters().FileKind, ioRAW);
  EXPECT_EQ(t.io.Parameters().Width, 62);
  EXPECT_EQ(t.io.Parameters().RawCamera.rfind("Qrcltest Bayer", 0), 0u);
  EXPECT_TRUE(t.io.WorkBitmap()->IsEmpty());
  CountingIO f;
  f.io.ProbeFileParams(dir / "shot.nef");
  EXPECT_EQ(f.io.Parameters().FileKind, ioRAW);
  EXPECT_EQ(f.io.Parameters().FileName, dir / "shot.nef");
  EXPECT_EQ(f.io.Parameters().RawCamera, "");

  // Bytes no decoder knows: a failed load that still finishes once, and
  // leaves no picture behind.
  CountingIO bad;
  bad.io.WorkBitmap()->AssignFrom(*MakeRgb(3, 3, [](int32_t, int32_t) { return Rgb(1, 2, 3); }));
  auto junk = StreamOf(Bytes(4096, 0x5A));
  EXPECT_EQ(DetectStreamFormat(*junk), ioUnknown);
  bad.io.LoadRawFromStream(*junk);
  EXPECT_EQ(bad.io.AbortFlag.load(), 1);
  EXPECT_EQ(bad.finished, 1);
  EXPECT_TRUE(bad.io.WorkBitmap()->IsEmpty());
  bad.io.LoadStreamDetected(*junk);  // nothing detected: nothing happens
  EXPECT_EQ(bad.finished, 1);
}

TEST(IOCameraRaw, CiffInformationAndPreviewThroughTheComponent) {
  // A CIFF heap with camera texts and a JPEG preview: the decoder has no
  // raw data to decode, but the preview is the picture when asked for.
  CountingIO maker;
  maker.io.WorkBitmap()->AssignFrom(*MakeRgb(16, 8, [](int32_t x, int32_t) { return Rgb(x * 15, 90, 200); }));
  TMemoryStream jpeg;
  maker.io.SaveJpegToStream(jpeg);
  const Bytes preview = BytesOf(jpeg);
  Bytes texts;
  PutText(texts, std::string("Canon\0EOS Test\0", 15));
  const Bytes ciff = CiffFile(CiffHeap({{0x080A, texts}, {0x2007, preview}}));

  CountingIO plain;
  auto s = StreamOf(ciff);
  plain.io.LoadStreamAs(*s, ioRAW);
  EXPECT_EQ(plain.io.AbortFlag.load(), 1);  // nothing to decode
  EXPECT_EQ(plain.finished, 1);
  EXPECT_EQ(plain.io.Parameters().ExifMake, "Canon");
  EXPECT_EQ(plain.io.Parameters().ExifModel, "EOS Test");

  CountingIO thumb;
  thumb.io.Parameters().SetRawGetExifThumbnail(1);
  auto s2 = StreamOf(ciff);
  thumb.io.LoadStreamAs(*s2, ioRAW);
  EXPECT_EQ(thumb.io.AbortFlag.load(), 0) << "the preview was delivered";
  EXPECT_EQ(thumb.finished, 1);
  EXPECT_EQ(thumb.io.Parameters().RawGetExifThumbnail, 1);
  EXPECT_EQ(thumb.io.Parameters().FileKind, ioRAW);
  ASSERT_EQ(thumb.io.WorkBitmap()->Width(), 16);
  ASSERT_EQ(thumb.io.WorkBitmap()->Height(), 8);
  EXPECT_LE(wraptest::MaxDifference(*thumb.io.WorkBitmap(), *maker.io.WorkBitmap()), 24);
}

TEST(IOCameraRaw, AnotherFormatOwningTheRawExtensionTakesTheLoad) {
  // A run-time format claims RAW: loads of camera raw go to it.
  static int reads = 0;
  reads = 0;
  FormatRecord record;
  record.Kind = NextPluginFileKind();
  record.Description = "Other raw";
  record.Extensions = "RAW";
  record.Internal = 0;
  record.ReadProc = [](TStream&, TIMBitmap& b, TIOParamsVals&, bool, ProgressRecord&) {
    ++reads;
    b.AllocateImage(5, 5, im24RGB);
  };
  // The camera record gives up the extension while the other one holds it.
  RemoveFormatRecord(ioRAW);
  AddFormatRecord(record);
  CountingIO t;
  auto s = StreamOf(MakeBayerDng(64, 48, Grey));
  t.io.LoadRawFromStream(*s);
  FillFormatRegistry();
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(t.io.WorkBitmap()->Width(), 5);
  EXPECT_EQ(t.finished, 1);
}

namespace {


std::vector<uint8_t> BlueSquareEmf() {
  EmfBuilder e(48, 48);
  e.Rec(39, {1, 0, 0xFF0000, 0});  // blue brush
  e.Rec(37, {1});
  e.Rec(37, {0x80000008});  // null pen
  e.Rec(43, {8, 8, 16, 16});
  return e.Build();
}

}  // namespace

TEST(IOMetafile, LoadsByExtensionAndContentWithTransparency) {
  TempFolder dir;
  WriteFileBytes(dir / "half.wmf", HalfRedWmf(40, 20));
  WriteFileBytes(dir / "square.emf", BlueSquareEmf());
  WriteFileBytes(dir / "square.pic", BlueSquareEmf());

  CountingIO w;
  w.io.SetBackground(clWhite);
  w.io.Parameters().SetDpiX(7);
  w.io.LoadFileByExtension(dir / "half.wmf");
  EXPECT_EQ(w.io.AbortFlag.load(), 0);
  EXPECT_EQ(w.finished, 1);
  EXPECT_EQ(w.io.Parameters().FileKind, ioWMF);
  EXPECT_EQ(w.io.Parameters().FileName, dir / "half.wmf");
  EXPECT_EQ(w.io.Parameters().DpiX, DefaultDpiX);
  TIMBitmap& wb = *w.io.WorkBitmap();
  ASSERT_EQ(wb.Width(), 40);
  ASSERT_EQ(wb.Height(), 20);
  ASSERT_TRUE(wb.HasAlphaBitmap());
  for (int32_t x : {0, 19, 20, 39}) {
    const bool red = x >= 20;
    SCOPED_TRACE(x);
    const TIMRGB p = wb.GetPixelAsRGB(x, 10);
    EXPECT_EQ(p.Red, 255);
    EXPECT_EQ(p.Green, red ? 0 : 255);
    EXPECT_EQ(wb.GetAlphaBitmap()->RowPointer(10)[x], red ? 255 : 0);
  }

  for (bool detected : {false, true}) {
    SCOPED_TRACE(detected);
    CountingIO e;
    if (detected)
      e.io.LoadFileDetected(dir / "square.pic");  // no format claims the name
    else
      e.io.LoadFileAs(dir / "square.emf", ioEMF);
    EXPECT_EQ(e.io.AbortFlag.load(), 0);
    EXPECT_EQ(e.finished, 1);
    EXPECT_EQ(e.io.Parameters().FileKind, ioEMF);
    TIMBitmap& eb = *e.io.WorkBitmap();
    ASSERT_EQ(eb.Width(), 48);
    ASSERT_EQ(eb.Height(), 48);
    // Rectangle (8, 8)-(16, 16) fills 8 x 8 pixels, the right and bottom edges excluded.
    for (int32_t x = 6; x < 18; ++x) {
      const bool in = x >= 8 && x < 16;
      EXPECT_EQ(eb.GetPixelAsRGB(x, 12).Blue, in ? 255 : 0) << x;
      EXPECT_EQ(eb.GetAlphaBitmap()->RowPointer(12)[x], in ? 255 : 0) << x;
      EXPECT_EQ(eb.GetAlphaBitmap()->RowPointer(x)[12], in ? 255 : 0) << x;
    }
  }
}

TEST(IOMetafile, SizesStreamsAndFailures) {
  TempFolder dir;
  WriteFileBytes(dir / "half.wmf", HalfRedWmf(100, 50));
  WriteFileBytes(dir / "junk.wmf", Bytes(300, 0x41));

  CountingIO sized;
  sized.io.ImportMetafile(dir / "half.wmf", 40, -1, false);
  EXPECT_EQ(sized.io.WorkBitmap()->Width(), 40);
  EXPECT_EQ(sized.io.WorkBitmap()->Height(), 20);
  EXPECT_FALSE(sized.io.WorkBitmap()->HasAlphaBitmap());

  // A zero size imports nothing, and says nothing failed.
  CountingIO zero;
  zero.io.AbortFlag = 1;
  zero.io.ImportMetafile(dir / "half.wmf", 0, 30, true);
  EXPECT_EQ(zero.io.AbortFlag.load(), 0);
  EXPECT_EQ(zero.finished, 1);
  EXPECT_TRUE(zero.io.WorkBitmap()->IsEmpty());

  // Streams have no metafile loader: nothing happens.
  CountingIO stream;
  auto s = StreamOf(HalfRedWmf(100, 50));
  EXPECT_EQ(DetectStreamFormat(*s), ioWMF);
  stream.io.LoadStreamDetected(*s);
  EXPECT_EQ(stream.finished, 0);
  EXPECT_TRUE(stream.io.WorkBitmap()->IsEmpty());

  // Bytes that are no metafile fail without an exception; a missing file
  // raises after the finish event.
  CountingIO junk;
  EXPECT_NO_THROW(junk.io.LoadFileByExtension(dir / "junk.wmf"));
  EXPECT_EQ(junk.io.AbortFlag.load(), 1);
  EXPECT_EQ(junk.finished, 1);
  CountingIO missing;
  EXPECT_ANY_THROW(missing.io.LoadFileByExtension(dir / "none.emf"));
  EXPECT_EQ(missing.io.AbortFlag.load(), 1);
  EXPECT_EQ(missing.finished, 1);
}

}  // namespace media_test
