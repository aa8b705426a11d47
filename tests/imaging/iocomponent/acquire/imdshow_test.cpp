// The video object: without a graph, its release order with recording
// parts, and capture from FFmpeg's generated sources (lavfi) as a camera
// would deliver (a camera itself only where one is present).
#include "imaging/iocomponent/acquire/imdshow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "platform/gdi/canvas/blit.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/testing/manualclock.h"
#include "platform/threads.h"
#include "tests/imaging/io/io_test_support.h"
#include "tests/support/temp_folder.h"

namespace imdshow_test {

namespace {

constexpr uint32_t kNewFrame = 8025;
constexpr uint32_t kEvent = 8026;
// Bounded waits for the reading thread: far longer than it needs, so the
// tests do not depend on the machine's speed.
constexpr uint32_t kPatienceMs = 20000;

TEST(VideoObject, WithoutAGraphItAnswersStoppedAndItsRendererCallsDoNothing) {
  TIMDirectShow ds;
  EXPECT_FALSE(ds.HasGraph());
  EXPECT_EQ(ds.GetGraphState(), 0);
  EXPECT_FALSE(ds.VideoRendering);
  EXPECT_EQ(ds.SelectedInput, -1);
  EXPECT_EQ(ds.VideoInputNames->Count(), 0);
  EXPECT_TRUE(ds.InputObjects->empty());
  ds.ReleaseGraph();
  ds.ReleaseGraph();
  EXPECT_FALSE(ds.HasGraph());

  ds.SetNotifyWindow(11, kNewFrame, kEvent);
  EXPECT_EQ(ds.NotifyWindow, 11u);
  EXPECT_EQ(ds.NewFrameMessage, kNewFrame);
  EXPECT_EQ(ds.EventMessage, kEvent);
  ds.SetNotifyWindow(12, 1, 2);
  EXPECT_EQ(ds.NotifyWindow, 12u);
  EXPECT_EQ(ds.NewFrameMessage, 1u);
  EXPECT_EQ(ds.EventMessage, 2u);

  int32_t w = 123, h = 456;
  ds.GetNativeVideoSize(w, h);
  EXPECT_EQ(w, 123);
  EXPECT_EQ(h, 456);
  ds.SetVideoPosition(Rect(0, 0, 5, 5), Rect(0, 0, 10, 10));
  TBitmap surface;
  surface.SetPixelFormat(pf24bit);
  surface.SetSize(4, 4);
  surface.Canvas().Brush.Color = clGreen;
  surface.Canvas().FillRect(Rect(0, 0, 4, 4));
  ds.RepaintVideo(0, surface.Canvas().Handle());
  EXPECT_EQ(surface.GetPixelColor(2, 2), clGreen);

  EXPECT_FALSE(ds.Run());
  EXPECT_FALSE(ds.SetVideoRendering(true));
  TIMBitmap grabbed;
  EXPECT_FALSE(ds.GrabFrame(grabbed));
  EXPECT_TRUE(grabbed.IsEmpty());
  int32_t code = 0;
  intptr_t p1 = 0, p2 = 0;
  EXPECT_FALSE(ds.GetEvent(code, p1, p2));
  EXPECT_FALSE(ds.OpenCapture("no-such-format", "x"));
  EXPECT_FALSE(ds.OpenCapture("lavfi", "no-such-filter=1"));
  // A file demuxer is no capture device: an address must not name a file.
  EXPECT_FALSE(ds.OpenCapture("avi", "/etc/passwd"));
  EXPECT_FALSE(ds.OpenVideoInput(0));
  EXPECT_FALSE(ds.HasGraph());
}

TEST(VideoObject, NameTablesHoldTheirCodesInOrder) {
  EXPECT_STREQ(VideoSubtypeNames.front(), "CLPL");
  EXPECT_STREQ(VideoSubtypeNames[14], "MJPG");
  EXPECT_STREQ(VideoSubtypeNames[28], "RGB24");
  EXPECT_STREQ(VideoSubtypeNames.back(), "IA44");
  EXPECT_STREQ(AnalogTVStandardNames.front(), "None");
  EXPECT_STREQ(AnalogTVStandardNames[4], "PAL_B");
  EXPECT_STREQ(AnalogTVStandardNames[11], "SECAM_B");
  EXPECT_STREQ(AnalogTVStandardNames.back(), "PAL_N_COMBO");
}

TEST(VideoObject, TwoObjectsStartTheObjectModelOnceAndShutdownEndsIt) {
  ShutdownAcquisition();
  const int32_t before = OleStartCount();
  {
    TIMDirectShow a;
    TIMDirectShow b;
    EXPECT_TRUE(OleInitialized.load());
    EXPECT_EQ(OleInitializeCount.load(), 1);
    EXPECT_EQ(OleStartCount(), before + 1);
  }
  // Freeing the objects does not end it; the library's shutdown does, once.
  EXPECT_EQ(OleStartCount(), before + 1);
  ShutdownAcquisition();
  EXPECT_FALSE(OleInitialized.load());
  EXPECT_EQ(OleStartCount(), before);
  ShutdownAcquisition();
  EXPECT_EQ(OleStartCount(), before);
}

// ---- Recording parts ----

using TLog = std::vector<std::string>;

template <class I>
class TRecorder final : public TIMComObject, public I {
 public:
  TRecorder(std::string Tag, TLog& Log) : tag_(std::move(Tag)), log_(Log) {}
  uint32_t Release() override {
    log_.push_back(tag_);
    return TIMComObject::Release();
  }

 private:
  std::string tag_;
  TLog& log_;
};

class TRecordingControl final : public TIMComObject, public IIMMediaControl {
 public:
  TRecordingControl(TLog& Log, HRESULT Answer, int32_t State) : log_(Log), answer_(Answer), state_(State) {}
  uint32_t Release() override {
    log_.push_back("18");
    return TIMComObject::Release();
  }
  HRESULT Stop() override {
    log_.push_back("stop");
    return S_OK;
  }
  HRESULT GetState(int32_t, int32_t* State) override {
    if (Succeeded(answer_)) *State = state_;
    return answer_;
  }

 private:
  TLog& log_;
  HRESULT answer_;
  int32_t state_;
};

class TLoggedObject : public TObject {
 public:
  TLoggedObject(std::string Tag, TLog& Log) : tag_(std::move(Tag)), log_(Log) {}
  ~TLoggedObject() override { log_.push_back(tag_); }

 private:
  std::string tag_;
  TLog& log_;
};

template <class I>
I* Rec(int Field, TLog& Log) {
  return new TRecorder<I>(std::to_string(Field), Log);
}

// Every reference field of the object set to a recording part named by its
// field number.
void FillWithRecorders(TIMDirectShow& ds, TLog& log, IIMMediaControl* control) {
  ds.CaptureFilter = Rec<IIMBaseFilter>(7, log);
  ds.AudioCaptureFilter = Rec<IIMBaseFilter>(8, log);
  ds.VideoCompressorFilter = Rec<IIMBaseFilter>(9, log);
  ds.MuxFilter = Rec<IIMBaseFilter>(10, log);
  ds.AudioCompressorFilter = Rec<IIMBaseFilter>(12, log);
  ds.FileWriterFilter = Rec<IIMBaseFilter>(13, log);
  ds.VideoCompression = Rec<IIMAMVideoCompression>(14, log);
  ds.FilterGraph = Rec<IIMGraphBuilder>(16, log);
  ds.CaptureGraphBuilder = Rec<IIMCaptureGraphBuilder2>(17, log);
  ds.MediaControl = control;
  ds.MediaSeeking = Rec<IIMMediaSeeking>(19, log);
  ds.MediaEvents = Rec<IIMMediaEventEx>(20, log);
  ds.StreamConfig = Rec<IIMAMStreamConfig>(21, log);
  ds.CrossbarFilter = Rec<IIMBaseFilter>(22, log);
  ds.Crossbar = Rec<IIMAMCrossbar>(23, log);
  ds.TVTuner = Rec<IIMAMTVTuner>(24, log);
  ds.TunerFilter = Rec<IIMBaseFilter>(25, log);
  ds.FrameStep = Rec<IIMVideoFrameStep>(26, log);
  ds.AnalogVideoDecoder = Rec<IIMAMAnalogVideoDecoder>(27, log);
  ds.ClockSlave = Rec<IIMAMClockSlave>(28, log);
  ds.GrabberFilter = Rec<IIMBaseFilter>(29, log);
  ds.SampleGrabber = Rec<IIMSampleGrabber>(30, log);
  ds.NullRendererFilter = Rec<IIMBaseFilter>(33, log);
  ds.AudioRendererFilter = Rec<IIMBaseFilter>(34, log);
  ds.RendererFilter = Rec<IIMBaseFilter>(36, log);
  ds.RendererConfig = Rec<IIMVMRFilterConfig>(37, log);
  ds.WindowlessControl = Rec<IIMVMRWindowlessControl>(38, log);
  ds.CapturePin = Rec<IIMPin>(39, log);
  ds.PreviewPin = Rec<IIMPin>(40, log);
  ds.ReferenceClock = Rec<IIMReferenceClock>(47, log);
  ds.DvdControl = Rec<IIMDvdControl2>(49, log);
  ds.DvdInfo = Rec<IIMDvdInfo2>(50, log);
}

TEST(VideoObject, ReleaseGraphStopsFirstThenReleasesInItsOrderAndDestructionTheRest) {
  TLog log;
  {
    TIMDirectShow ds;
    FillWithRecorders(ds, log, new TRecordingControl(log, S_OK, 0x0102));
    ds.InputObjects->push_back(std::make_unique<TLoggedObject>("object 0", log));
    ds.InputObjects->push_back(std::make_unique<TLoggedObject>("object 1", log));
    ds.GraphFlags = 5;
    EXPECT_TRUE(ds.HasGraph());
    EXPECT_EQ(ds.GetGraphState(), 2) << "the low byte of the state";
    ds.ReleaseGraph();
    EXPECT_EQ(log, (TLog{"stop", "49", "36", "37", "38", "26", "25", "24", "22", "23", "21", "14", "20", "19", "18",
                         "33", "30", "29", "7", "10", "17", "16", "47"}));
    EXPECT_FALSE(ds.HasGraph());
    EXPECT_EQ(ds.GraphFlags, 0u);
    EXPECT_EQ(ds.GetGraphState(), 0);
    log.clear();
    ds.ReleaseGraph();
    EXPECT_TRUE(log.empty()) << "a second release finds nothing";
  }
  EXPECT_EQ(log, (TLog{"object 0", "object 1", "8", "9", "12", "13", "27", "28", "34", "39", "40", "50"}));
}

TEST(VideoObject, AStoppedOrSilentControlIsNotStopped) {
  for (const HRESULT answer : {S_OK, E_FAIL}) {
    TLog log;
    TIMDirectShow ds;
    ds.MediaControl = new TRecordingControl(log, answer, 0);
    EXPECT_EQ(ds.GetGraphState(), 0);
    ds.ReleaseGraph();
    EXPECT_EQ(log, TLog{"18"}) << answer;
  }
}

// ---- Capture from generated sources ----

// The clock moved by hand for one test: paced sources are then read
// without real delay, and the pacing shows as time passed on the clock.
class ClockScope {
 public:
  ClockScope() { SetCurrentClock(&clock); }
  ~ClockScope() { SetCurrentClock(nullptr); }
  ManualClock clock;
};

struct TReceived {
  uint32_t Msg = 0;
  LPARAM Param = 0;
  uint32_t Thread = 0;
};

// A window that records the device messages it is handed; a new-frame
// message is answered as a display control answers it.
struct TNotifyWindow {
  std::vector<TReceived> received;
  TIMDirectShow* answering = nullptr;
  TWindowHandle window{[this](TMessage& m) {
    received.push_back({m.Msg, m.LParam, GetCurrentThreadId()});
    if (m.Msg == kNewFrame && answering) answering->NewFrameHandled();
  }};

  // Pumps until a message `msg` has arrived (bounded); true when it did.
  bool PumpUntil(uint32_t msg) {
    for (int round = 0; round < 200; ++round) {
      for (const TReceived& r : received)
        if (r.Msg == msg) return true;
      window.WaitMessage(kPatienceMs / 200);
      window.PumpMessages();
    }
    return false;
  }
};

// A video object on the hand-moved clock whose notices go to a recording
// window.
struct TWiredCapture {
  ClockScope clock;
  TNotifyWindow notify;
  TIMDirectShow ds;
  TWiredCapture() {
    notify.answering = &ds;
    ds.SetNotifyWindow(notify.window.Handle(), kNewFrame, kEvent);
  }
};

TEST(VideoCapture, GeneratedPicturesArriveAsMessagesWithTheObjectAndFollowTheStates) {
  TWiredCapture wired;
  TNotifyWindow& notify = wired.notify;
  TIMDirectShow& ds = wired.ds;
  ASSERT_TRUE(ds.OpenCapture("lavfi", "testsrc=size=64x48:rate=25"));
  EXPECT_TRUE(ds.HasGraph());
  EXPECT_EQ(ds.GetGraphState(), 0);
  int32_t w = 0, h = 0;
  ds.GetNativeVideoSize(w, h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);

  ASSERT_TRUE(ds.Run());
  EXPECT_EQ(ds.GetGraphState(), 2);
  ASSERT_TRUE(notify.PumpUntil(kNewFrame));
  const TReceived& first = notify.received.front();
  EXPECT_EQ(first.Msg, kNewFrame);
  EXPECT_EQ(first.Param, reinterpret_cast<LPARAM>(&ds));
  EXPECT_EQ(first.Thread, GetCurrentThreadId()) << "handled on the pumping thread";

  ASSERT_TRUE(ds.Pause());
  EXPECT_EQ(ds.GetGraphState(), 1);
  const uint64_t paused = ds.FramesTaken();
  EXPECT_GE(paused, 1u);
  TIMBitmap grabbed;
  ASSERT_TRUE(ds.GrabFrame(grabbed));
  EXPECT_EQ(grabbed.Width(), 64);
  EXPECT_EQ(grabbed.Height(), 48);
  EXPECT_EQ(grabbed.CurrentPixelFormat(), im24RGB);
  EXPECT_EQ(ds.FramesTaken(), paused) << "a paused graph takes no pictures";

  ASSERT_TRUE(ds.Run());
  EXPECT_TRUE(ds.WaitForFrames(paused + 3, kPatienceMs));
  ASSERT_TRUE(ds.Stop());
  EXPECT_EQ(ds.GetGraphState(), 0);
  const uint64_t stopped = ds.FramesTaken();
  notify.window.PumpMessages();
  EXPECT_EQ(ds.FramesTaken(), stopped);
  ds.ReleaseGraph();
  EXPECT_FALSE(ds.HasGraph());
}

TEST(VideoCapture, GraphPartsAnswerForTheirOwnInterfacesOnly) {
  TIMDirectShow ds;
  ASSERT_TRUE(ds.OpenCapture("lavfi", "color=c=blue:size=8x8:rate=25"));
  struct TCase {
    IIMUnknown* Part;
    const TGUID* Iid;
    void* Expected;  // nullptr: no such interface
  };
  const TCase cases[] = {
      {ds.FilterGraph, &IID_IIMMediaControl, ds.MediaControl},
      {ds.MediaControl, &IID_IIMMediaEventEx, ds.MediaEvents},
      {ds.MediaEvents, &IID_IIMGraphBuilder, ds.FilterGraph},
      {ds.FilterGraph, &IID_IIMSampleGrabber, nullptr},
      {ds.GrabberFilter, &IID_IIMSampleGrabber, ds.SampleGrabber},
      {ds.SampleGrabber, &IID_IIMBaseFilter, ds.GrabberFilter},
      {ds.RendererFilter, &IID_IIMVMRWindowlessControl, ds.WindowlessControl},
      {ds.WindowlessControl, &IID_IIMVMRFilterConfig, ds.RendererConfig},
      {ds.RendererConfig, &IID_IIMMediaControl, nullptr},
      {ds.CaptureFilter, &IID_IIMPersist, static_cast<IIMPersist*>(ds.CaptureFilter)},
      {ds.CaptureFilter, &IID_IIMSampleGrabber, nullptr},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    void* got = reinterpret_cast<void*>(1);
    const HRESULT hr = cases[i].Part->QueryInterface(*cases[i].Iid, &got);
    if (!cases[i].Expected) {
      EXPECT_EQ(hr, E_NOINTERFACE) << i;
      EXPECT_EQ(got, nullptr) << i;
      continue;
    }
    ASSERT_EQ(hr, S_OK) << i;
    EXPECT_EQ(got, cases[i].Expected) << i;
    cases[i].Part->Release();
  }
  ds.ReleaseGraph();
  EXPECT_FALSE(ds.HasGraph());
}

TEST(VideoCapture, ARedSourceIsGrabbedRed) {
  ClockScope clock;
  TIMDirectShow ds;
  ASSERT_TRUE(ds.OpenCapture("lavfi", "color=c=red:size=32x16:rate=25"));
  ASSERT_TRUE(ds.Pause());  // a first picture, then the graph holds still
  TIMBitmap grabbed;
  ASSERT_TRUE(ds.GrabFrame(grabbed));
  ASSERT_EQ(grabbed.Width(), 32);
  ASSERT_EQ(grabbed.Height(), 16);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      const uint8_t* px = grabbed.RowPointer(y) + 3 * x;  // blue, green, red
      ASSERT_LE(px[0], 1) << x << "," << y;
      ASSERT_LE(px[1], 1) << x << "," << y;
      ASSERT_GE(px[2], 254) << x << "," << y;
    }
}

TEST(VideoCapture, RepaintDrawsTheSourcePartLikeStretchDIBitsOfTheGrabbedPicture) {
  ClockScope clock;
  TIMDirectShow ds;
  ASSERT_TRUE(ds.OpenCapture("lavfi", "testsrc=size=64x48:rate=25"));
  EXPECT_TRUE(ds.SetVideoRendering(true));
  ASSERT_TRUE(ds.Run());
  ASSERT_TRUE(ds.WaitForFrames(1, kPatienceMs));
  ASSERT_TRUE(ds.Pause());
  TIMBitmap grabbed;
  ASSERT_TRUE(ds.GrabFrame(grabbed));

  const TRect source = Rect(8, 4, 56, 44);
  const TRect dest = Rect(3, 2, 103, 82);
  auto surface = [] {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(110, 90);
    b->Canvas().Brush.Color = clGray;
    b->Canvas().FillRect(Rect(0, 0, 110, 90));
    return b;
  };
  auto painted = surface();
  ds.SetVideoPosition(source, dest);
  ds.RepaintVideo(0, painted->Canvas().Handle());

  // The same by hand: the grabbed bitmap as a bottom-up DIB, its rows
  // counted from the bottom.
  TBitmapInfo info;
  info.bmiHeader.biWidth = 64;
  info.bmiHeader.biHeight = 48;
  const size_t stride = 64 * 3;
  std::vector<uint8_t> bits(stride * 48);
  for (int32_t y = 0; y < 48; ++y) std::memcpy(bits.data() + stride * (47 - y), grabbed.RowPointer(y), stride);
  auto expected = surface();
  const HDC dc = expected->Canvas().Handle();
  SetStretchBltMode(dc, HALFTONE);
  ASSERT_GT(StretchDIBits(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), source.Left, 48 - source.Bottom,
                          source.Width(), source.Height(), bits, &info, DIB_RGB_COLORS, SRCCOPY),
            0);
  int differing = 0;
  for (int32_t y = 0; y < 90; ++y)
    for (int32_t x = 0; x < 110; ++x) differing += painted->GetPixelColor(x, y) != expected->GetPixelColor(x, y);
  EXPECT_EQ(differing, 0);
  EXPECT_NE(painted->GetPixelColor(50, 40), clGray) << "the picture was drawn";
  EXPECT_EQ(painted->GetPixelColor(1, 1), clGray) << "nothing outside the destination";
}

TEST(VideoCapture, AWindowThatDoesNotPumpHasOneNewFrameMessageWaiting) {
  TWiredCapture wired;
  TNotifyWindow& notify = wired.notify;
  TIMDirectShow& ds = wired.ds;
  ASSERT_TRUE(ds.OpenCapture("lavfi", "testsrc=size=64x48:rate=25"));
  ASSERT_TRUE(ds.Run());
  ASSERT_TRUE(ds.WaitForFrames(50, kPatienceMs));
  EXPECT_EQ(notify.window.QueuedCount(), 1);
  // Once handled, the next picture is announced again.
  const uint64_t handled = ds.FramesTaken();
  notify.window.PumpMessages();
  ASSERT_FALSE(notify.received.empty());
  notify.received.clear();
  ASSERT_TRUE(ds.WaitForFrames(handled + 2, kPatienceMs));
  EXPECT_TRUE(notify.PumpUntil(kNewFrame));
  ds.Stop();
}

TEST(VideoCapture, ASourceWithADurationEndsWithAnEventPacedByItsTimes) {
  TWiredCapture wired;
  TNotifyWindow& notify = wired.notify;
  TIMDirectShow& ds = wired.ds;
  ASSERT_TRUE(ds.OpenCapture("lavfi", "testsrc=size=16x16:rate=25:duration=0.4"));
  const uint64_t start = wired.clock.clock.NowMs();
  ASSERT_TRUE(ds.Run());
  ASSERT_TRUE(notify.PumpUntil(kEvent));
  const auto event = std::find_if(notify.received.begin(), notify.received.end(),
                                  [](const TReceived& r) { return r.Msg == kEvent; });
  EXPECT_EQ(event->Param, reinterpret_cast<LPARAM>(&ds));
  int32_t code = 0;
  intptr_t p1 = -1, p2 = -1;
  ASSERT_TRUE(ds.GetEvent(code, p1, p2));
  EXPECT_EQ(code, EC_COMPLETE);
  EXPECT_FALSE(ds.GetEvent(code, p1, p2)) << "one event, taken";
  EXPECT_EQ(ds.FramesTaken(), 10u);
  // Ten pictures 40 ms apart: the reader waited 9 x 40 ms on the clock.
  EXPECT_EQ(wired.clock.clock.NowMs() - start, 360u);
  // The graph still says running until it is stopped, as a finished
  // graph does.
  EXPECT_EQ(ds.GetGraphState(), 2);
  ds.ReleaseGraph();
  EXPECT_EQ(ds.GetGraphState(), 0);
}

TEST(VideoCapture, ReleasingARunningGraphEndsItsThreadFirst) {
  // No clock installed: the source is paced in real time, so the thread is
  // inside a pacing wait when the graph goes.
  TNotifyWindow notify;
  for (int round = 0; round < 3; ++round) {
    auto ds = std::make_unique<TIMDirectShow>();
    ds->SetNotifyWindow(notify.window.Handle(), kNewFrame, kEvent);
    ASSERT_TRUE(ds->OpenCapture("lavfi", "testsrc=size=64x48:rate=5"));
    ASSERT_TRUE(ds->Run());
    ASSERT_TRUE(ds->WaitForFrames(1, kPatienceMs));
    ds.reset();
  }
  // The messages of the freed objects are still queued; nothing else came.
  notify.window.PumpMessages();
  for (const TReceived& r : notify.received) EXPECT_EQ(r.Msg, kNewFrame);
}

// A media file made by ffmpeg plays through the component's media file
// object like a generated source: paced, announced to the view's window,
// ended by EC_COMPLETE; files that are no video container are refused.
TEST(InteropMediaFile, TheComponentPlaysAMediaFileToItsViewWindowAndClosesIt) {
  TempFolder dir;
  const std::string movie = dir.Path() + "/clip.avi";
  const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=40x30:rate=25 -frames:v 6 "
                          "-c:v mjpeg " + movie;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "ffmpeg is needed (scripts/install-deps.sh): " << cmd;
  ClockScope clock;
  TImagingIO io;
  iotest::FakeView view;
  auto lent = std::make_unique<TIMBitmap>();
  iotest::AttachLendingView(io, view, lent.get(), true, false);
  std::vector<TReceived> received;
  view.window->SetWndProc([&](TMessage& m) {
    received.push_back({m.Msg, m.LParam, GetCurrentThreadId()});
    // What a display control does: trust the address only when it is owned.
    if (m.Msg == kNewFrame && io.OwnsDeviceObject(m.LParam)) reinterpret_cast<TIMDirectShow*>(m.LParam)->NewFrameHandled();
  });

  ASSERT_TRUE(io.OpenMediaFile(movie));
  TIMDirectShow* media = io.MediaFileObject();
  ASSERT_NE(media, nullptr);
  EXPECT_TRUE(media->HasGraph());
  int32_t w = 0, h = 0;
  media->GetNativeVideoSize(w, h);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  ASSERT_TRUE(media->Run());
  bool ended = false;
  for (int round = 0; round < 200 && !ended; ++round) {
    view.window->WaitMessage(kPatienceMs / 200);
    view.window->PumpMessages();
    for (const TReceived& r : received) ended = ended || r.Msg == kEvent;
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(media->FramesTaken(), 6u);
  for (const TReceived& r : received) EXPECT_EQ(r.Param, reinterpret_cast<LPARAM>(media));
  int32_t code = 0;
  intptr_t p1 = 0, p2 = 0;
  ASSERT_TRUE(media->GetEvent(code, p1, p2));
  EXPECT_EQ(code, EC_COMPLETE);
  TIMBitmap last;
  EXPECT_TRUE(media->GrabFrame(last));
  EXPECT_EQ(last.Width(), 40);

  const LPARAM gone = reinterpret_cast<LPARAM>(media);
  io.CloseMediaFile();
  EXPECT_EQ(io.MediaFileObject(), nullptr);
  EXPECT_FALSE(io.OwnsDeviceObject(gone));

  const std::string text = dir.Path() + "/notes.txt";
  { std::ofstream(text) << "no video here"; }
  EXPECT_FALSE(io.OpenMediaFile(text));
  EXPECT_FALSE(io.OpenMediaFile(dir.Path() + "/missing.avi"));
  EXPECT_EQ(io.MediaFileObject(), nullptr);
}

TEST(VideoCapture, CamerasAreListedAndOpenedWhereThereAreAny) {
  TIMDirectShow ds;
  const int32_t n = ds.ListVideoInputs();
  EXPECT_EQ(n, ds.VideoInputNames->Count());
  EXPECT_EQ(static_cast<size_t>(n), ds.InputObjects->size());
  EXPECT_FALSE(ds.OpenVideoInput(n));
  if (n == 0) GTEST_SKIP() << "no camera on this machine";
  if (!ds.OpenVideoInput(0)) GTEST_SKIP() << "the camera cannot be opened (in use?)";
  EXPECT_EQ(ds.SelectedInput, 0);
  ASSERT_TRUE(ds.Run());
  if (ds.WaitForFrames(1, kPatienceMs)) {
    TIMBitmap grabbed;
    EXPECT_TRUE(ds.GrabFrame(grabbed));
    int32_t w = 0, h = 0;
    ds.GetNativeVideoSize(w, h);
    EXPECT_EQ(grabbed.Width(), w);
    EXPECT_EQ(grabbed.Height(), h);
  }
  ds.Stop();
}

}  // namespace

}  // namespace imdshow_test
