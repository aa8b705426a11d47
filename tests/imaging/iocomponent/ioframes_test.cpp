#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/files.h"
#include "platform/sysutils.h"
#include "tests/imaging/io/fake_codec.h"
#include "tests/imaging/io/io_test_support.h"
#include "tests/support/temp_folder.h"

namespace ioframes_test {

using iotest::FakeCodecIO;
using iotest::FakeView;

using iotest::AttachLendingView;
using FinishCount = iotest::EventLog;
using iotest::SizeStream;

TEST(IOLoadFrame, FillsTheProgressRecordAndDoesTheBookkeeping) {
  FakeCodecIO io;
  FinishCount finish;
  finish.Hook(io);
  FakeView view;
  auto lent = std::make_unique<TIMBitmap>();
  AttachLendingView(io, view, lent.get(), false, false);
  io.AbortFlag = 1;
  io.Parameters().FileName = "old.png";
  io.WorkBitmap()->GetAlphaBitmap();  // readers start without alpha
  TMemoryStream s;
  io.LoadFake(SizeStream(s, 5, 3));
  EXPECT_EQ(io.seenRecord.Sender, &io);
  EXPECT_EQ(io.seenRecord.Aborting, &io.AbortFlag);
  EXPECT_TRUE(io.seenRecord.OnProgress != nullptr);
  EXPECT_EQ(io.AbortFlag.load(), 0);
  EXPECT_EQ(finish.finishes, 1);
  EXPECT_EQ(io.Parameters().FileKind, 42);
  EXPECT_EQ(io.Parameters().FileName, "");
  // The reader left no resolution: the library default, told to the view.
  EXPECT_EQ(io.Parameters().DpiX, 300);
  EXPECT_EQ(io.Parameters().DpiY, 300);
  EXPECT_EQ(view.dpiX, 300);
  EXPECT_EQ(view.dpiY, 300);
  EXPECT_FALSE(lent->HasAlphaBitmap());
  EXPECT_EQ(view.updates, 1);
}

TEST(IOLoadFrame, MaskOfTheReaderBecomesTheAlphaChannel) {
  FakeCodecIO io;
  io.withMask = true;
  TMemoryStream s;
  io.LoadFake(SizeStream(s, 4, 2));
  ASSERT_TRUE(io.WorkBitmap()->HasAlphaBitmap());
  TIMBitmap* alpha = io.WorkBitmap()->GetAlphaBitmap();
  EXPECT_EQ(alpha->GetWidth(), 4);
  EXPECT_EQ(alpha->GetPixel8(0, 0), 200);
  EXPECT_EQ(alpha->GetPixel8(1, 0), 0);
}

TEST(IOLoadFrame, BadDataStillRunsTheStepsAndFiresTheFinishWithTheAbortByte) {
  FakeCodecIO io;
  FinishCount finish;
  finish.Hook(io);
  io.failData = true;
  TMemoryStream s;
  io.LoadFake(SizeStream(s, 2, 2));
  EXPECT_EQ(finish.finishes, 1);
  EXPECT_EQ(finish.abortAtFinish, 1);
  EXPECT_EQ(io.Parameters().FileKind, 42);
}

TEST(IOLoadFrame, ReaderExceptionReachesTheCallerAfterAFailedFinish) {
  FakeCodecIO io;
  FinishCount finish;
  finish.Hook(io);
  io.raise = true;
  TMemoryStream s;
  EXPECT_THROW(io.LoadFake(SizeStream(s, 2, 2)), std::runtime_error);
  EXPECT_EQ(finish.finishes, 1);
  EXPECT_EQ(finish.abortAtFinish, 1);
}

TEST(IOLoadFrame, WithoutWorkingBitmapOnlyTheFinishFires) {
  FakeCodecIO io;
  FinishCount finish;
  finish.Hook(io);
  io.AttachIMBitmap(nullptr);
  TMemoryStream s;
  io.LoadFake(SizeStream(s, 2, 2));
  EXPECT_EQ(io.reads.load(), 0);
  EXPECT_EQ(finish.finishes, 1);
  EXPECT_EQ(finish.abortAtFinish, 0);
}

TEST(IOLoadFrame, FileVariantRecordsTheNameAndFailsOpeningWithAFinishFirst) {
  TempFolder dir;
  const std::string name = dir.Path() + "/image.fake";
  const std::string bytes = std::string("\x03\x02", 2);
  ASSERT_TRUE(AtomicReplaceFile(name, bytes));
  TImagingIO io;
  FinishCount finish;
  finish.Hook(io);
  const TIOStreamReader reader = [](TStream& s, TIMBitmap& b, TIOParamsVals& p, ProgressRecord&,
                                    std::unique_ptr<TIMMask>&) {
    uint8_t size[2];
    s.ReadBuffer(size, 2);
    b.AllocateImage(size[0], size[1], im8g);
    p.DpiX = 72;
    p.DpiY = 1;
  };
  io.LoadFileFrame(name, TIOLoadSteps{7}, reader);
  EXPECT_EQ(io.AbortFlag.load(), 0);
  EXPECT_EQ(io.Parameters().FileName, name);
  EXPECT_EQ(io.Parameters().FileKind, 7);
  EXPECT_EQ(io.WorkBitmap()->GetWidth(), 3);
  // Only the unset resolution took the default.
  EXPECT_EQ(io.Parameters().DpiX, 72);
  EXPECT_EQ(io.Parameters().DpiY, 300);
  EXPECT_EQ(finish.finishes, 1);

  EXPECT_THROW(io.LoadFileFrame(dir.Path() + "/missing.fake", TIOLoadSteps{7}, reader), EStreamError);
  EXPECT_EQ(finish.finishes, 2);
  EXPECT_EQ(finish.abortAtFinish, 1);
}

TEST(IOSaveFrame, ConvertsWhenAskedAndHandsTheAlphaChannelAsAMask) {
  TImagingIO io;
  FinishCount finish;
  finish.Hook(io);
  auto gray = TIMBitmap::CreateSized(3, 2, im8g);
  gray->GetAlphaBitmap()->SetPixel8(1, 1, 9);
  io.AttachIMBitmap(gray.get());
  TMemoryStream out;
  bool sawMask = false;
  int32_t maskValue = -1;
  io.SaveStreamFrame(out, TIOSaveSteps{5, true, true},
                     [&](TStream& s, TIMBitmap& b, TIOParamsVals&, ProgressRecord& pr, TIMMask* m) {
                       EXPECT_EQ(b.GetPixelFormat(), im24RGB);
                       EXPECT_EQ(pr.Aborting, &io.AbortFlag);
                       sawMask = m != nullptr;
                       if (m) maskValue = m->GetPixel(1, 1);
                       s.WriteBuffer("x", 1);
                     });
  EXPECT_TRUE(sawMask);
  EXPECT_EQ(maskValue, 9);
  EXPECT_EQ(out.GetSize(), 1);
  EXPECT_EQ(gray->GetPixelFormat(), im24RGB);  // the converted image stays
  EXPECT_EQ(finish.finishes, 1);
  // A stream save leaves the file name and kind alone.
  EXPECT_EQ(io.Parameters().FileKind, 0);
}

TEST(IOSaveFrame, FileIsReplacedOnlyWhenTheWriterSucceeds) {
  TempFolder dir;
  const std::string name = dir.Path() + "/out.fake";
  ASSERT_TRUE(AtomicReplaceFile(name, "old"));
  TImagingIO io;
  FinishCount finish;
  finish.Hook(io);
  auto image = TIMBitmap::CreateSized(2, 2, im24RGB);
  io.AttachIMBitmap(image.get());
  io.SaveFileFrame(name, TIOSaveSteps{9}, [](TStream& s, TIMBitmap&, TIOParamsVals&, ProgressRecord& pr, TIMMask*) {
    s.WriteBuffer("ne", 2);
    pr.Aborting->store(1);
  });
  std::string content;
  ASSERT_TRUE(ReadFileToString(name, content));
  EXPECT_EQ(content, "old");
  EXPECT_EQ(finish.abortAtFinish, 1);

  io.SaveFileFrame(name, TIOSaveSteps{9},
                   [](TStream& s, TIMBitmap&, TIOParamsVals&, ProgressRecord&, TIMMask*) { s.WriteBuffer("new", 3); });
  ASSERT_TRUE(ReadFileToString(name, content));
  EXPECT_EQ(content, "new");
  EXPECT_EQ(io.Parameters().FileName, name);
  EXPECT_EQ(io.Parameters().FileKind, 9);
  EXPECT_EQ(finish.finishes, 2);
  EXPECT_EQ(finish.abortAtFinish, 0);

  EXPECT_THROW(io.SaveFileFrame(dir.Path() + "/no/such/dir/x.fake", TIOSaveSteps{9},
                                [](TStream& s, TIMBitmap&, TIOParamsVals&, ProgressRecord&, TIMMask*) {
                                  s.WriteBuffer("x", 1);
                                }),
               EStreamError);
  EXPECT_EQ(finish.finishes, 3);
  EXPECT_EQ(finish.abortAtFinish, 1);
}

TEST(IOEntryPoints, EmptyInputsFailWithAFinishOrDoNothing) {
  TImagingIO io;
  FinishCount finish;
  finish.Hook(io);
  TMemoryStream s;
  // A file that is not there: the finish event with the abort byte, then
  // the open error reaches the caller.
  EXPECT_THROW(io.LoadFileAs("/nonexistent/a.png", 8), EFOpenError);
  EXPECT_EQ(finish.finishes, 1);
  EXPECT_EQ(finish.abortAtFinish, 1);
  // An empty stream is no known format: nothing happens.
  io.LoadStreamDetected(s);
  EXPECT_EQ(finish.finishes, 1);
  // An empty load name fails with the finish event.
  io.LoadFileByExtension("");
  EXPECT_EQ(finish.finishes, 2);
  EXPECT_EQ(finish.abortAtFinish, 1);
  // An empty save name does nothing at all.
  io.SaveFileByExtension("");
  EXPECT_EQ(finish.finishes, 2);
}

}  // namespace ioframes_test
