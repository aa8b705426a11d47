// Every built-in format with a reader and a writer: images of each pixel
// format the writer takes are saved, detected and read back.
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"
#include "imaging/io/wrappers/iodetect.h"
#include "imaging/io/wrappers/ioformats.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace {

struct WalkCase {
  int32_t Kind;
  std::vector<TIMPixelFormatKind> Formats;
  int Tolerance;  // lossy formats
};

// The pixel formats each writer takes (the others are converted first).
const std::vector<WalkCase>& Cases() {
  static const std::vector<WalkCase> cases = {
      {ioTIFF, {im1g, im8g, im8p, im24RGB}, 0},
      {ioGIF, {im1g, im8p, im24RGB}, 0},
      {ioJPEG, {im8g, im24RGB}, 40},
      {ioPCX, {im1g, im8p, im24RGB}, 0},
      {ioBMP, {im1g, im8p, im24RGB}, 0},
      {ioICO, {im24RGB}, 0},
      {ioPNG, {im1g, im8g, im8p, im24RGB}, 0},
      {ioTGA, {im8p, im24RGB}, 0},
      {ioPXM, {im1g, im8g, im24RGB}, 0},
      {ioWBMP, {im1g}, 0},
      {ioDCX, {im1g, im8p, im24RGB}, 0},
      {ioJP2, {im1g, im8g, im24RGB}, 1},
      {ioJ2K, {im1g, im8g, im24RGB}, 1},
  };
  return cases;
}

// 32 x 32 in four 16 x 16 blocks: black and white for one bit, four
// colours otherwise (few enough for every palette writer).
std::unique_ptr<TIMBitmap> TestImage(TIMPixelFormatKind format) {
  const bool mono = format == im1g;
  auto b = MakeRgb(32, 32, [mono](int32_t x, int32_t y) {
    const int block = (x / 16) + 2 * (y / 16);
    if (mono) return block == 1 || block == 2 ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
    static const TIMRGB colours[] = {Rgb(200, 30, 30), Rgb(30, 200, 30), Rgb(30, 30, 200), Rgb(240, 240, 240)};
    return colours[block];
  });
  if (format != im24RGB) b->SetPixelFormat(format);
  return b;
}

}  // namespace

TEST(IOWrappersRoundTrip, EveryFormatWithReaderAndWriterReadsBackWhatItWrote) {
  wraptest::InstallCoders();
  for (const WalkCase& c : Cases()) {
    const FormatRecord* record = FindFormatRecordByKind(c.Kind);
    ASSERT_NE(record, nullptr) << c.Kind;
    const TIOFormatRow* hooks = FindFormatRow(c.Kind);
    ASSERT_TRUE(hooks != nullptr && hooks->Reader != nullptr && hooks->Writer != nullptr) << c.Kind;
    for (TIMPixelFormatKind format : c.Formats) {
      SCOPED_TRACE("kind " + std::to_string(c.Kind) + " format " + std::to_string(format));
      auto source = TestImage(format);
      TImagingIO writer;
      writer.WorkBitmap()->AssignFrom(*source);
      if (c.Kind == ioICO) writer.Parameters().IcoSizes = {TIOIcoSize{32, 32}};
      if (c.Kind == ioICO) writer.Parameters().IcoBitCounts = {24};
      TMemoryStream data;
      writer.SaveStreamAs(data, c.Kind);
      ASSERT_EQ(writer.AbortFlag.load(), 0);
      ASSERT_GT(data.GetSize(), 0);
      // WBMP has no content test: it is read by kind, the others by content.
      data.SetPosition(0);
      if (c.Kind != ioWBMP) {
        EXPECT_EQ(DetectStreamFormat(data), c.Kind);
      }
      TImagingIO reader;
      data.SetPosition(0);
      if (c.Kind == ioWBMP)
        reader.LoadStreamAs(data, c.Kind);
      else
        reader.LoadStreamDetected(data);
      ASSERT_EQ(reader.AbortFlag.load(), 0);
      EXPECT_EQ(reader.Parameters().FileKind, c.Kind);
      wraptest::ExpectSamePicture(*source, *reader.WorkBitmap(), c.Tolerance > 0);
    }
  }
}

TEST(IOWrappersRoundTrip, FilesSavedByExtensionLoadByExtensionAndByContent) {
  wraptest::InstallCoders();
  TempFolder dir;
  const char* names[] = {"a.tif", "a.gif", "a.png", "a.bmp", "a.pcx", "a.tga", "a.ppm", "a.dcx", "a.jpg", "a.jp2", "a.j2k"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    auto source = TestImage(im24RGB);
    TImagingIO io;
    io.WorkBitmap()->AssignFrom(*source);
    io.SaveFileByExtension(dir / name);
    ASSERT_EQ(io.AbortFlag.load(), 0);
    EXPECT_EQ(io.Parameters().FileName, dir / name);
    TImagingIO byExt;
    byExt.LoadFileByExtension(dir / name);
    EXPECT_EQ(byExt.AbortFlag.load(), 0);
    const bool lossy = std::string(name) == "a.jpg" || std::string(name) == "a.jp2" || std::string(name) == "a.j2k";
    wraptest::ExpectSamePicture(*source, *byExt.WorkBitmap(), lossy);
    EXPECT_EQ(byExt.Parameters().FileName, dir / name);
    // Content detection without an extension hint.
    std::filesystem::copy_file(dir / name, dir / "noext", std::filesystem::copy_options::overwrite_existing);
    TImagingIO byContent;
    byContent.LoadFileDetected(dir / "noext");
    EXPECT_EQ(byContent.AbortFlag.load(), 0);
    EXPECT_EQ(byContent.Parameters().FileKind, byExt.Parameters().FileKind);
    wraptest::ExpectSamePicture(*source, *byContent.WorkBitmap(), lossy);
  }
}
