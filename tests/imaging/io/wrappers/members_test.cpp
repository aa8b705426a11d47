// Members of the I/O component beside the per-format loads and saves: the
// headerless raw-pixel loads and the multi-page PostScript and PDF output
// that stays open until it is closed.
#include <gtest/gtest.h>

#include <string>

#include "imaging/io/common/ioprogress.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/pdf/pdffilt.h"
#include "imaging/io/ps/psfilt.h"
#include "platform/files.h"
#include "tests/imaging/io/fake_codec.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace members_test {

namespace {

// A 2 x 1 RGB image with an alpha channel, which the raw load drops.
void PrepareRawTarget(TImagingIO& io) {
  io.WorkBitmap()->AllocateImage(2, 1, im24RGB);
  io.WorkBitmap()->GetAlphaBitmap()->FillWithValue(7);
  io.Parameters().FileName = "earlier.png";
}

const Bytes kRawRgb = {10, 20, 30, 40, 50, 60};

}  // namespace

TEST(IORawPixels, StreamAndFileFillTheBitmapAsItIsAndNameTheFileBeforeTheFinishEvent) {
  TempFolder dir;
  WriteFileBytes(dir / "pixels.raw", kRawRgb);
  for (bool file : {false, true}) {
    TImagingIO io;
    PrepareRawTarget(io);
    std::string nameAtFinish = "?";
    int finishes = 0;
    io.OnFinishWork = [&](TObject*) {
      ++finishes;
      nameAtFinish = io.Parameters().FileName;
    };
    auto s = StreamOf(kRawRgb);
    if (file)
      io.LoadRawPixelsFromFile(dir / "pixels.raw");
    else
      io.LoadRawPixelsFromStream(*s);
    const std::string wantName = file ? dir / "pixels.raw" : "";
    EXPECT_EQ(finishes, 1) << file;
    EXPECT_EQ(nameAtFinish, wantName) << file;
    EXPECT_EQ(io.AbortFlag.load(), 0) << file;
    EXPECT_EQ(io.Parameters().FileKind, ioRawPixels) << file;
    EXPECT_FALSE(io.WorkBitmap()->HasAlphaBitmap()) << file;
    ASSERT_EQ(io.WorkBitmap()->Width(), 2);
    EXPECT_EQ(io.WorkBitmap()->GetPixelAsRGB(0, 0), (TIMRGB{30, 20, 10})) << file;
    EXPECT_EQ(io.WorkBitmap()->GetPixelAsRGB(1, 0), (TIMRGB{60, 50, 40})) << file;
  }
}

TEST(IORawPixels, EmptyNameDoesNothingAndABadLayoutFails) {
  TImagingIO io;
  PrepareRawTarget(io);
  iotest::EventLog log;
  log.Hook(io);
  io.LoadRawPixelsFromFile("");
  EXPECT_EQ(log.finishes, 0);
  EXPECT_EQ(io.Parameters().FileName, "earlier.png");
  EXPECT_TRUE(io.WorkBitmap()->HasAlphaBitmap());
  io.Parameters().RawRowAlign = 0;
  auto s = StreamOf(kRawRgb);
  io.LoadRawPixelsFromStream(*s);
  EXPECT_EQ(log.finishes, 1);
  EXPECT_EQ(log.abortAtFinish, 1);
}

TEST(IOMultiPageDocuments, StayOpenUntilClosedAndTheComponentClosesWhatIsLeft) {
  TempFolder dir;
  TIMBitmap page;
  page.AssignFrom(*MakeRgb(4, 3, [](int32_t x, int32_t y) { return Rgb(x * 50, y * 70, 9); }));
  std::atomic<uint8_t> abort{0};
  ProgressRecord progress;
  progress.Aborting = &abort;
  const std::string ps = dir / "pages.ps", pdf = dir / "pages.pdf";
  {
    TImagingIO io;
    io.PsStream = std::make_unique<TFileStream>(ps, fmCreate);
    io.PsJob = BeginPsDocument(*io.PsStream, io.Parameters());
    AddPsPage(*io.PsJob, *io.PsStream, page, progress, io.Parameters());
    AddPsPage(*io.PsJob, *io.PsStream, page, progress, io.Parameters());
    io.PdfStream = std::make_unique<TFileStream>(pdf, fmCreate);
    io.PdfJob = CreatePdfDocument();
    AddPdfPage(*io.PdfJob, page, io.Parameters(), progress);
    // Saving other pictures meanwhile leaves the documents open.
    io.WorkBitmap()->AssignFrom(page);
    TMemoryStream other;
    io.SavePSToStream(other);
    ASSERT_NE(io.PsJob, nullptr);
    ASSERT_NE(io.PdfJob, nullptr);
    std::string text;
    ASSERT_TRUE(ReadFileToString(ps, text));
    EXPECT_EQ(text.find("%%EOF"), std::string::npos);
    io.ClosePSFile();
    EXPECT_EQ(io.PsJob, nullptr);
    EXPECT_EQ(io.PsStream, nullptr);
    ASSERT_TRUE(ReadFileToString(ps, text));
    EXPECT_NE(text.find("%%Pages: 2"), std::string::npos);
    EXPECT_NE(text.find("%%EOF"), std::string::npos);
    io.ClosePSFile();  // nothing open: nothing happens
    ASSERT_TRUE(ReadFileToString(pdf, text));
    EXPECT_TRUE(text.empty());
    // The PDF document is still open when the component goes.
  }
  std::string text;
  ASSERT_TRUE(ReadFileToString(pdf, text));
  EXPECT_EQ(text.rfind("%PDF", 0), 0u);
  EXPECT_NE(text.find("%%EOF"), std::string::npos);
  EXPECT_EQ(abort.load(), 0);
}

}  // namespace members_test
