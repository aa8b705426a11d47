// Starting a transition on the display control: PrepareTransition keeps
// the picture shown, RunTransition composes the new one and sets the engine
// up (defaults from the view, the lock, the timer), a start over a running
// transition, and the starts that do nothing.
#include <gtest/gtest.h>

#include "imaging/model/bitmap/imbitmap.h"
#include "platform/clock.h"
#include "platform/ui/timers.h"
#include "tests/imaging/view/transitions/transitions_support.h"

namespace transitions_start_test {

namespace {

using namespace transitions_test;

// The view's image: one pixel value over the whole client area.
void ShowColour(ShownView& s, TIMRGB pixel) {
  TIMBitmap& b = *s.view.IMBitmap;
  b.AllocateImage(s.cw, s.ch, im24RGB);
  for (int32_t y = 0; y < s.ch; ++y) {
    for (int32_t x = 0; x < s.cw; ++x) {
      uint8_t* p = b.PixelAddress24(x, y);
      p[0] = pixel.Blue;
      p[1] = pixel.Green;
      p[2] = pixel.Red;
    }
  }
  s.view.Update();
}

constexpr TIMRGB kRed{0, 0, 255};
constexpr TIMRGB kBlue{255, 0, 0};

TEST(TransitionStart, RunSetsTheEngineUpFromTheViewsDefaults) {
  Session session;
  ShownView s(session);
  TIMTransitionEffects& e = s.engine();
  s.view.TransitionEffect = 9;
  s.view.TransitionDuration = 700;
  ShowColour(s, kRed);
  s.view.PrepareTransition();
  EXPECT_EQ(e.FromBitmap->Width(), s.cw);
  EXPECT_EQ(e.FromBitmap->Height(), s.ch);
  ShowColour(s, kBlue);
  e.FrameCount = 5;
  e.RandomCount = 7;
  ASSERT_TRUE(s.view.RunTransition());
  EXPECT_TRUE(e.Running);
  EXPECT_EQ(e.Effect, 9);
  EXPECT_EQ(e.Duration, 700);
  EXPECT_EQ(e.Timing, tmLinear);
  EXPECT_FALSE(e.RefreshOnEnd);
  EXPECT_EQ(e.Width, s.cw);
  EXPECT_EQ(e.Height, s.ch);
  EXPECT_EQ(e.Step, 0);
  EXPECT_EQ(e.FrameCount, 0);
  EXPECT_EQ(e.RandomCount, 0);
  EXPECT_EQ(e.StartTick, GetTickCount());
  EXPECT_EQ(s.view.UpdateLockCount, 1);
  EXPECT_TRUE(e.Timer->Enabled());
  for (TBitmap* b : {e.FromBitmap.get(), e.ToBitmap.get(), e.FrameBitmap.get()}) {
    EXPECT_EQ(b->Width(), s.cw);
    EXPECT_EQ(b->Height(), s.ch);
    EXPECT_EQ(b->PixelFormat(), pf24bit);
  }
  ASSERT_EQ(e.FromRows.size(), size_t(s.ch));
  EXPECT_EQ(e.FromRows[0], e.FromBitmap->ScanLine(0));
  EXPECT_EQ(e.ToRows[size_t(s.ch) - 1], e.ToBitmap->ScanLine(s.ch - 1));
  EXPECT_EQ(e.FrameRows[1], e.FrameBitmap->ScanLine(1));
  // The window keeps the old picture until the first frame.
  EXPECT_TRUE(SameTopLeft(s.view.Surface(), *e.FromBitmap));
  session.clock().Jump(800);
  session.clock().Jump(1);
  EXPECT_FALSE(e.Running);
  EXPECT_EQ(s.view.UpdateLockCount, 0);
}

TEST(TransitionStart, TheOldAndTheNewPictureAreWhatTheViewShows) {
  Session session;
  ShownView s(session);
  TIMTransitionEffects& e = s.engine();
  ShowColour(s, kRed);
  session.pump();
  s.view.PrepareTransition();
  EXPECT_TRUE(AllPixels(*e.FromBitmap, kRed));
  ShowColour(s, kBlue);
  ASSERT_TRUE(s.view.RunTransition(1, 1000, tmLinear, true));
  EXPECT_TRUE(AllPixels(*e.ToBitmap, kBlue));
  session.pump();
  EXPECT_TRUE(SameTopLeft(s.view.Surface(), *e.FromBitmap)) << "the locked view does not repaint";
  // The first tick draws step 0 and computes 512 for the next.
  session.clock().Jump(500);
  EXPECT_TRUE(AllPixels(*e.FrameBitmap, kRed));
  session.clock().Jump(1);
  // The frame of step 512: (255 x 512) shr 10 of each.
  EXPECT_TRUE(AllPixels(*e.FrameBitmap, TIMRGB{127, 0, 127}));
  EXPECT_TRUE(SameTopLeft(s.view.Surface(), *e.FrameBitmap));
  session.clock().Jump(600);
  ASSERT_FALSE(e.Running);
  session.pump();
  TBitmap shown;
  shown.SetPixelFormat(pf24bit);
  shown.SetSize(s.cw, s.ch);
  shown.Canvas().CopyRect(TRect{0, 0, s.cw, s.ch}, s.view.GetCanvas(), TRect{0, 0, s.cw, s.ch});
  EXPECT_TRUE(AllPixels(shown, kBlue));
}

TEST(TransitionStart, ArgumentsOverrideTheDefaultsAndPanZoomTakesItsSource) {
  Session session;
  ShownView s(session);
  TIMTransitionEffects& e = s.engine();
  s.view.PrepareTransition();
  ASSERT_TRUE(s.view.RunTransition(25, 300, tmExponential, true));
  EXPECT_EQ(e.Effect, 25);
  EXPECT_EQ(e.Duration, 300);
  EXPECT_EQ(e.Timing, tmExponential);
  EXPECT_TRUE(e.RefreshOnEnd);
  TIMBitmap source;
  source.AllocateImage(10, 10, im24RGB);
  int stops = 0;
  s.view.SetOnTransitionStop([&](TObject*) { ++stops; });
  ASSERT_TRUE(s.view.RunPanZoomTransition(&source, TRect{0, 0, 10, 10}, TRect{2, 2, 8, 8}, 500));
  EXPECT_EQ(stops, 1) << "the running transition ended first";
  EXPECT_EQ(e.Effect, kPanZoomEffect);
  EXPECT_EQ(e.PanZoomSource, &source);
  EXPECT_EQ(e.PanZoomEnd.Right, 8);
  EXPECT_EQ(s.view.UpdateLockCount, 1) << "one lock per running transition";
  s.view.StopTransition();
  EXPECT_EQ(s.view.UpdateLockCount, 0);
}

TEST(TransitionStart, AStartOverARunningTransitionKeepsThePreparedPicture) {
  Session session;
  ShownView s(session);
  TIMTransitionEffects& e = s.engine();
  s.view.PrepareTransition();
  ASSERT_TRUE(s.view.RunTransition(1, 1000));
  session.clock().Jump(100);
  // What FromBitmap holds when RunTransition comes is the old picture, also
  // while a transition still runs (which ends first).
  FillPicture(*e.FromBitmap, s.cw, s.ch, 0, 0);
  TBitmap prepared;
  prepared.Assign(*e.FromBitmap);
  ASSERT_TRUE(s.view.RunTransition(1, 1000));
  EXPECT_TRUE(SamePixels(*e.FromBitmap, prepared));
}

TEST(TransitionStart, NothingStartsWithoutAnEffectOrAWindow) {
  Session session;
  {
    ShownView s(session);
    s.view.PrepareTransition();
    EXPECT_FALSE(s.view.RunTransition(0, 1000));
    EXPECT_FALSE(s.view.RunTransition(165, 1000));
    EXPECT_FALSE(s.view.RunTransition());  // the view's own effect is 0
    EXPECT_FALSE(s.view.TransitionRunning());
    EXPECT_EQ(s.view.UpdateLockCount, 0);
    EXPECT_EQ(s.engine().FromBitmap->Width(), 1) << "the prepared picture is let go";
  }
  TImagingView hidden;
  hidden.PrepareTransition();
  EXPECT_FALSE(hidden.RunTransition(1, 1000));
  EXPECT_FALSE(hidden.TransitionRunning());
}

}  // namespace

}  // namespace transitions_start_test
