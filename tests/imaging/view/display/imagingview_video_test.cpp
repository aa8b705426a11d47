// The display control and the video object of its own I/O component:
// pictures of a generated source are announced to the view and painted into
// it while the graph runs or is paused.
#include <gtest/gtest.h>

#include <memory>

#include "imaging/iocomponent/acquire/imdshow.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imagingview.h"
#include "platform/testing/session.h"

namespace imagingview_video_test {

namespace {

// Bounded waits for the reading thread, far longer than it needs.
constexpr uint32_t kPatienceMs = 20000;

class FrameCountingView : public TImagingView {
 public:
  int handled = 0;

 protected:
  void IMVMDShowNewFrame(TMessage& Message) override {
    ++handled;
    TImagingView::IMVMDShowNewFrame(Message);
  }
};

struct ShownVideo {
  explicit ShownVideo(Session& session) : session(session), form(session.hostForm(200, 160)) {
    view.SetParent(&form);
    view.SetBounds(0, 0, 120, 100);
    session.pump();
    video = view.GetIOComponent().GetDShow();
  }
  // Pumps until the view has handled `count` new-picture messages.
  bool PumpUntilHandled(int count) {
    for (int round = 0; round < 400 && view.handled < count; ++round) {
      video->WaitForFrames(video->FramesTaken() + 1, kPatienceMs / 400);
      session.pump();
    }
    return view.handled >= count;
  }
  Session& session;
  TForm& form;
  FrameCountingView view;
  TIMDirectShow* video = nullptr;
};

TEST(ImagingViewVideo, EachNewPictureMessageFiresTheEventOnce) {
  Session session;
  ShownVideo s(session);
  ASSERT_NE(s.video, nullptr);
  EXPECT_EQ(s.video->NotifyWindow, s.view.WindowHandle());
  int frames = 0;
  s.view.OnDShowNewFrame = [&](TObject* sender) {
    EXPECT_EQ(sender, &s.view);
    ++frames;
  };
  ASSERT_TRUE(s.video->OpenCapture("lavfi", "testsrc=size=64x48:rate=25"));
  ASSERT_TRUE(s.video->Run());
  // The handler lets the next picture be announced, so more than one comes.
  ASSERT_TRUE(s.PumpUntilHandled(3));
  EXPECT_EQ(frames, s.view.handled);
  s.video->Stop();
  s.video->ReleaseGraph();
  // The same object without its graph fires nothing.
  const int before = frames;
  s.view.Perform(IMVM_DSHOWNEWFRAME, 0, reinterpret_cast<LPARAM>(s.video));
  EXPECT_EQ(frames, before);
}

TEST(ImagingViewVideo, PaintingRepaintsTheVideoWhileTheGraphRunsOrPauses) {
  Session session;
  ShownVideo s(session);
  // The picture has the video's size at the top-left corner: the view puts
  // the video where it draws the picture, here 1:1 at (0, 0).
  s.view.IMBitmap->AllocateImage(64, 48, im24RGB);
  s.view.SetCenter(false);
  s.view.Update();
  session.pump();
  ASSERT_TRUE(s.video->OpenCapture("lavfi", "testsrc=size=64x48:rate=25"));
  ASSERT_TRUE(s.video->SetVideoRendering(true));
  s.video->SetVideoPosition(TRect{0, 0, 64, 48}, TRect{0, 0, 64, 48});
  TBitmap& surface = s.view.Surface();
  const TColor blank = surface.GetPixelColor(32, 24);
  // Stopped: painting leaves the video out.
  s.view.Invalidate();
  session.pump();
  EXPECT_EQ(surface.GetPixelColor(32, 24), blank);

  ASSERT_TRUE(s.video->Run());
  ASSERT_TRUE(s.video->WaitForFrames(1, kPatienceMs));
  ASSERT_TRUE(s.video->Pause());
  TIMBitmap grabbed;
  ASSERT_TRUE(s.video->GrabFrame(grabbed));
  s.view.Invalidate();
  session.pump();
  int differing = 0;
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const TIMRGB p = grabbed.GetPixel24(x, y);
      differing += surface.GetPixelColor(x, y) != static_cast<TColor>(p.Red | (p.Green << 8) | (p.Blue << 16));
    }
  EXPECT_EQ(differing, 0);
  s.video->Stop();
}

}  // namespace

TEST(ImagingViewVideo, AHandlerMayFreeTheViewThatOwnsTheVideo) {
  Session session;
  TForm& form = session.hostForm(200, 160);
  auto* view = new TImagingView;
  view->SetParent(&form);
  view->SetBounds(0, 0, 120, 100);
  session.pump();
  TIMDirectShow* video = view->GetIOComponent().GetDShow();
  bool freed = false;
  // The video object belongs to the view's I/O component: freeing the view
  // in the event frees it too, so nothing may touch it after the event.
  view->OnDShowNewFrame = [&](TObject*) {
    freed = true;
    delete view;
  };
  ASSERT_TRUE(video->OpenCapture("lavfi", "testsrc=size=64x48:rate=25"));
  ASSERT_TRUE(video->Run());
  ASSERT_TRUE(video->WaitForFrames(1, kPatienceMs));
  for (int round = 0; round < 400 && !freed; ++round) session.pump();
  EXPECT_TRUE(freed);
}

// A second I/O component attached to the view announces its pictures there
// too: the notice fires the view's event and lets the next picture come.
TEST(ImagingViewVideo, NoticesOfAnotherAttachedComponentReachTheView) {
  Session session;
  ShownVideo s(session);
  TImagingIO other;
  other.SetAttachedImaging(&s.view);
  TIMDirectShow* video = other.GetDShow();
  ASSERT_NE(video, s.view.GetIOComponent().GetDShow());
  EXPECT_EQ(video->NotifyWindow, s.view.WindowHandle());
  int frames = 0;
  s.view.OnDShowNewFrame = [&](TObject*) { ++frames; };
  ASSERT_TRUE(video->OpenCapture("lavfi", "testsrc=size=64x48:rate=25"));
  ASSERT_TRUE(video->Run());
  s.video = video;
  // Each notice is handled before the next one is posted: three notices
  // mean the view said so twice.
  ASSERT_TRUE(s.PumpUntilHandled(3));
  EXPECT_EQ(frames, s.view.handled);
  video->Stop();
}

// A notice names its object by address: one that exists now fires the
// event while it has a graph; a freed one is not touched.
TEST(ImagingViewVideo, NoticesFireOnlyForVideoObjectsThatExist) {
  Session session;
  ShownVideo s(session);
  int frames = 0, events = 0;
  s.view.OnDShowNewFrame = [&](TObject*) { ++frames; };
  s.view.OnDShowEvent = [&](TObject*) { ++events; };
  auto loose = std::make_unique<TIMDirectShow>();
  const auto address = reinterpret_cast<LPARAM>(loose.get());
  EXPECT_EQ(FindLiveVideoObject(static_cast<uintptr_t>(address)), loose.get());
  s.view.Perform(IMVM_DSHOWNEWFRAME, 0, address);
  EXPECT_EQ(frames, 0) << "no graph, no picture";
  ASSERT_TRUE(loose->OpenCapture("lavfi", "testsrc=size=16x16:rate=25"));
  s.view.Perform(IMVM_DSHOWNEWFRAME, 0, address);
  s.view.Perform(IMVM_DSHOWEVENT, 0, address);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(events, 1);
  loose.reset();
  EXPECT_EQ(FindLiveVideoObject(static_cast<uintptr_t>(address)), nullptr);
  s.view.Perform(IMVM_DSHOWNEWFRAME, 0, address);
  s.view.Perform(IMVM_DSHOWEVENT, 0, address);
  s.view.Perform(IMVM_DSHOWNEWFRAME, 0, 0);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(events, 1);
}

}  // namespace imagingview_video_test
