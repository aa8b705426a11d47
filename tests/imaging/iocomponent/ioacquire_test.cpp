#include <gtest/gtest.h>

#include <string>

#include "imaging/iocomponent/imagingio.h"
#include "platform/files.h"
#include "tests/imaging/io/io_test_support.h"
#include "tests/support/temp_folder.h"

namespace ioacquire_test {

using iotest::FakeView;

TEST(IOAcquire, DShowObjectTakesTheViewWindowOnceThereIsOne) {
  TImagingIO io;
  TIMDirectShow* dshow = io.GetDShow();
  ASSERT_NE(dshow, nullptr);
  EXPECT_EQ(io.GetDShow(), dshow);
  EXPECT_EQ(dshow->NotifyWindow, 0u);
  EXPECT_FALSE(dshow->HasGraph());
  EXPECT_EQ(dshow->GetGraphState(), 0);
  FakeView view;
  auto lent = std::make_unique<TIMBitmap>();
  iotest::AttachLendingView(io, view, lent.get(), true, false);
  io.RefreshDShowNotifyWindow();
  EXPECT_EQ(dshow->NotifyWindow, view.window->Handle());
  EXPECT_EQ(dshow->NewFrameMessage, IMVM_DSHOWNEWFRAME);
  EXPECT_EQ(dshow->EventMessage, IMVM_DSHOWEVENT);
  // A new window of the view is taken up as well.
  view.window = std::make_unique<TWindowHandle>();
  io.RefreshDShowNotifyWindow();
  EXPECT_EQ(dshow->NotifyWindow, view.window->Handle());
}

TEST(IOAcquire, DShowObjectCreatedWithAViewAttachedGetsItsWindowAtOnce) {
  TImagingIO io;
  FakeView view;
  auto lent = std::make_unique<TIMBitmap>();
  iotest::AttachLendingView(io, view, lent.get(), true, false);
  EXPECT_EQ(io.GetDShow()->NotifyWindow, view.window->Handle());
}

TEST(IOAcquire, AcquiredBitmapIsCopiedUnlessTheHandlerTakesIt) {
  for (bool handle : {false, true}) {
    SCOPED_TRACE(handle);
    TImagingIO io;
    io.OnAcquireBitmap = [handle](TObject*, TIMBitmap*, bool& Handled) { Handled = handle; };
    auto scanned = TIMBitmap::CreateSized(7, 3, im24RGB);
    TIOParamsVals* params = nullptr;
    io.AcceptAcquiredBitmap(scanned.get(), params);
    EXPECT_EQ(io.WorkBitmap()->GetWidth(), handle ? 0 : 7);
    EXPECT_EQ(params, handle ? nullptr : &io.Parameters());
  }
  TImagingIO bare;
  bare.AttachIMBitmap(nullptr);
  auto scanned = TIMBitmap::CreateSized(2, 2, im24RGB);
  TIOParamsVals* params = nullptr;
  bool called = false;
  bare.OnAcquireBitmap = [&](TObject*, TIMBitmap*, bool&) { called = true; };
  bare.AcceptAcquiredBitmap(scanned.get(), params);
  EXPECT_FALSE(called);
  EXPECT_EQ(params, nullptr);
}

TEST(IOAcquire, AcquiredBitmapIsEqualisedWhenAsked) {
  TImagingIO io;
  io.AutoAdjustDPI = true;
  io.Parameters().Width = 4;
  io.Parameters().Height = 2;
  io.Parameters().DpiX = 200;
  io.Parameters().DpiY = 100;
  auto scanned = TIMBitmap::CreateSized(4, 2, im24RGB);
  TIOParamsVals* params = nullptr;
  io.AcceptAcquiredBitmap(scanned.get(), params);
  EXPECT_EQ(io.WorkBitmap()->GetHeight(), 4);
}

TEST(IOAcquire, WiaHasNoDevicesItsTransfersFailAndProgressStopsOnAbort) {
  TImagingIO io;
  std::vector<int32_t> seen;
  io.OnProgress = [&](TObject*, int32_t per) { seen.push_back(per); };
  TIMWia* wia = io.GetWia();
  ASSERT_NE(wia, nullptr);
  EXPECT_EQ(io.GetWia(), wia);
  EXPECT_EQ(wia->Owner(), &io);
  EXPECT_FALSE(wia->HasDeviceManager());
  EXPECT_EQ(wia->DeviceCount(), 0);
  TIMBitmap target;
  EXPECT_FALSE(wia->Acquire(0, target));
  EXPECT_EQ(target.GetWidth(), 0);
  ASSERT_TRUE(wia->OnProgress != nullptr);
  EXPECT_TRUE(wia->OnProgress(30));
  io.AbortFlag = 1;
  EXPECT_FALSE(wia->OnProgress(60));
  EXPECT_EQ(seen, (std::vector<int32_t>{30, 60}));
}

TEST(IOAcquire, WiaEventsOtherThanTheThreeRegisteredChangeNothing) {
  TIMWia wia(nullptr);
  int calls = 0;
  wia.OnWiaEvent = [&](TObject* sender) {
    EXPECT_EQ(sender, &wia);
    ++calls;
  };
  wia.DeviceEvent(static_cast<TIMWiaEventKind>(9));
  EXPECT_EQ(wia.LastWiaEvent, wiaeNone);
  EXPECT_EQ(calls, 0);
  wia.DeviceEvent(wiaeItemDeleted);
  EXPECT_EQ(wia.LastWiaEvent, 3);
  EXPECT_EQ(calls, 1);
}

TEST(IOAcquire, ObjectModelIsStartedOnceForVideoAndScannerObjects) {
  ShutdownAcquisition();
  {
    TIMDirectShow a;
    TIMDirectShow b;
    TIMWia c(nullptr);
    EXPECT_TRUE(OleInitialized.load());
    EXPECT_EQ(OleInitializeCount.load(), 1);
  }
  ShutdownAcquisition();
  EXPECT_FALSE(OleInitialized.load());
}

TEST(IOAcquire, MediaFileIsReleasedAndFreed) {
  TImagingIO io;
  io.CloseMediaFile();  // nothing open: nothing happens
  io.SetMediaFileObject(std::make_unique<TIMDirectShow>());
  io.CloseMediaFile();
  EXPECT_EQ(io.MediaFileObject(), nullptr);
}

TEST(IOAcquire, OnlyTheDeviceObjectsItHoldsNowAreOwned) {
  TImagingIO io;
  EXPECT_FALSE(io.OwnsDeviceObject(0));
  const LPARAM dshow = reinterpret_cast<LPARAM>(io.GetDShow());
  const LPARAM wia = reinterpret_cast<LPARAM>(io.GetWia());
  io.SetMediaFileObject(std::make_unique<TIMDirectShow>());
  const LPARAM media = reinterpret_cast<LPARAM>(io.MediaFileObject());
  EXPECT_TRUE(io.OwnsDeviceObject(dshow));
  EXPECT_TRUE(io.OwnsDeviceObject(wia));
  EXPECT_TRUE(io.OwnsDeviceObject(media));
  TIMDirectShow stranger;
  EXPECT_FALSE(io.OwnsDeviceObject(reinterpret_cast<LPARAM>(&stranger)));
  EXPECT_FALSE(io.OwnsDeviceObject(reinterpret_cast<LPARAM>(&io)));
  // A message posted by a media file that has been closed since.
  io.CloseMediaFile();
  EXPECT_FALSE(io.OwnsDeviceObject(media));
  TImagingIO other;
  EXPECT_FALSE(other.OwnsDeviceObject(dshow));
}

TEST(IOTwain, ReleaseFindsNothingToDoAndWritesNoLog) {
  TempFolder dir;
  TwainLogFileName = dir.Path() + "/twain.log";
  TTwainShared shared;
  ReleaseTwainState(shared, 0);
  EXPECT_FALSE(FileExists(TwainLogFileName));
  // A state that holds something is cleared, each step logged.
  shared.ProxyWindow = 5;
  shared.LibraryHandle = 6;
  shared.EntryPoint = 7;
  ReleaseTwainState(shared, 0);
  EXPECT_EQ(shared.ProxyWindow, 0u);
  EXPECT_EQ(shared.LibraryHandle, 0u);
  EXPECT_EQ(shared.EntryPoint, 0u);
  std::string log;
  ASSERT_TRUE(ReadFileToString(TwainLogFileName, log));
  for (const char* step : {" : DestroyProxyWindow\r\n", " :   DestroyProxyWindow : destroyed\r\n",
                           " : IMTW_UnloadSourceManager\r\n", " :   IMTW_UnloadSourceManager : Unload OK\r\n"})
    EXPECT_NE(log.find(step), std::string::npos) << step;
  TwainLogFileName = dir.Path() + "/no/such/dir/twain.log";
  EXPECT_THROW(AppendTwainLog("x"), EInOutError);
  TwainLogFileName.clear();
  AppendTwainLog("nothing happens");
}

TEST(IOScannerParams, ResetPutsEverySettingBack) {
  TIMTWainParams p(nullptr);
  EXPECT_EQ(p.VisibleDialog, 1);
  EXPECT_DOUBLE_EQ(p.Gamma, 2.2);
  EXPECT_DOUBLE_EQ(p.AcquireFrameRight, -1.0);
  EXPECT_EQ(p.BufferedTransfer, 1);
  EXPECT_EQ(p.ProgressIndicators, 1);
  EXPECT_EQ(p.CloseSourceAfterAcquire, 1);
  EXPECT_EQ(p.ModalDialog, 0);
  p.SourceRecords.push_back({1, 2, 3});
  p.SourceListValid = true;
  p.XResolution.Add(300.0);
  p.PixelType.Extra[0] = 4;
  p.Gamma = 1.0;
  p.AutoFeed = true;
  p.SourceIdentity[3] = 9;
  p.AppProductName = "x";
  p.LastError = 12;
  p.Reset();
  EXPECT_TRUE(p.SourceRecords.empty());
  EXPECT_FALSE(p.SourceListValid);
  EXPECT_EQ(p.XResolution.Count, 0);
  EXPECT_EQ(p.PixelType.Extra[0], 0);
  EXPECT_DOUBLE_EQ(p.Gamma, 2.2);
  EXPECT_FALSE(p.AutoFeed);
  EXPECT_EQ(p.SourceIdentity[3], 0);
  EXPECT_TRUE(p.AppProductName.empty());
  EXPECT_EQ(p.LastError, 0);
}

TEST(IOScannerParams, PrintPreviewDefaults) {
  TIOPrintPreviewParams p;
  EXPECT_DOUBLE_EQ(p.MarginLeft, 1.0);
  EXPECT_DOUBLE_EQ(p.MarginBottom, 1.0);
  EXPECT_EQ(p.Position, 4);
  EXPECT_EQ(p.Size, 1);
  EXPECT_DOUBLE_EQ(p.Width, -1.0);
  EXPECT_DOUBLE_EQ(p.Height, -1.0);
  EXPECT_DOUBLE_EQ(p.Gamma, 1.0);
}

}  // namespace ioacquire_test
