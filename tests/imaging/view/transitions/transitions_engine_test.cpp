// The transition engine on the hand-moved clock: creation, the steps the
// timing curves give at exact elapsed times, the wrap of the tick counter,
// the end of a transition with and without the final refresh, Stop and its
// event, and the display control's side (events kept in the engine, stop
// on resize and when emptied, freeing without stopping).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "platform/clock.h"
#include "platform/ui/timers.h"
#include "tests/imaging/view/transitions/transitions_support.h"

namespace transitions_engine_test {

namespace {

using namespace transitions_test;

// A copy of a bitmap's pixels, for comparing after the engine has freed it.
std::unique_ptr<TBitmap> Copy(const TBitmap& b) {
  auto c = std::make_unique<TBitmap>();
  c->Assign(b);
  return c;
}

// Starts effect `effect` on the shown view's engine with distinct From and
// To pictures over the client area.
void StartOn(ShownView& s, uint8_t effect, int32_t duration, TIMTransitionTiming timing, bool refreshOnEnd) {
  TIMTransitionEffects& e = s.engine();
  FillPicture(*e.FromBitmap, s.cw, s.ch, 0, 0);
  FillPicture(*e.ToBitmap, s.cw, s.ch, 128, 0);
  ASSERT_TRUE(e.Start(s.cw, s.ch, effect, duration, timing, refreshOnEnd));
}

TEST(TransitionEngine, ANewEngineIsIdleWithOnePixelPicturesAndAOneMillisecondTimerOfTheView) {
  Session session;
  TImagingView view;
  ASSERT_NE(view.Transitions, nullptr);
  TIMTransitionEffects& e = *view.Transitions;
  for (TBitmap* b : {e.FromBitmap.get(), e.ToBitmap.get(), e.FrameBitmap.get()}) {
    EXPECT_EQ(b->Width(), 1);
    EXPECT_EQ(b->Height(), 1);
    EXPECT_EQ(b->PixelFormat(), pf24bit);
  }
  EXPECT_FALSE(e.Running);
  EXPECT_EQ(e.Effect, 0);
  EXPECT_EQ(e.Duration, 1000);
  EXPECT_EQ(e.Timing, tmLinear);
  EXPECT_EQ(e.PanZoomSource, nullptr);
  EXPECT_TRUE(e.FromRows.empty());
  EXPECT_EQ(e.View, &view);
  ASSERT_NE(e.Timer, nullptr);
  EXPECT_EQ(e.Timer->Owner(), &view);
  EXPECT_EQ(e.Timer->Interval(), 1u);
  EXPECT_FALSE(e.Timer->Enabled());
  EXPECT_FALSE(view.TransitionRunning());
  // Stop while idle does nothing, not even the event.
  int stops = 0;
  view.SetOnTransitionStop([&](TObject*) { ++stops; });
  e.Stop();
  view.StopTransition();
  EXPECT_EQ(stops, 0);
}

TEST(TransitionEngine, TheViewsTwoEventsAreTheEnginesFields) {
  Session session;
  TImagingView view;
  int stops = 0, steps = 0;
  view.SetOnTransitionStop([&](TObject*) { ++stops; });
  view.SetOnTransitionStep([&](TObject*, int32_t) { ++steps; });
  ASSERT_TRUE(view.Transitions->OnTransitionStop);
  ASSERT_TRUE(view.Transitions->OnTransitionStep);
  view.Transitions->OnTransitionStop(nullptr);
  view.GetOnTransitionStop()(nullptr);
  view.GetOnTransitionStep()(nullptr, 3);
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(steps, 1);
  view.Transitions->OnTransitionStep = nullptr;
  EXPECT_FALSE(view.GetOnTransitionStep());
}

TEST(TransitionEngine, LinearStepsAtExactElapsedTimesAndTheEndAfterDrawing) {
  Session session;
  ShownView s(session);
  TIMTransitionEffects& e = s.engine();
  std::vector<int32_t> reported;
  e.OnTransitionStep = [&](TObject* sender, int32_t step) {
    EXPECT_EQ(sender, &s.view);
    reported.push_back(step);
  };
  StartOn(s, 1, 1000, tmLinear, false);
  EXPECT_TRUE(s.view.TransitionRunning());
  EXPECT_EQ(s.view.UpdateLockCount, 1);
  session.clock().Jump(500);
  EXPECT_EQ(e.Step, 512);
  EXPECT_EQ(e.FrameCount, 1);
  session.clock().Jump(499);
  EXPECT_EQ(e.Step, 1022);
  ASSERT_TRUE(e.Running);
  // The frame of step 512 of the cross fade is on the window.
  EXPECT_TRUE(SameTopLeft(s.view.Surface(), *e.FrameBitmap));
  session.clock().Jump(1);
  EXPECT_FALSE(e.Running);
  EXPECT_EQ(e.FrameCount, 3);
  EXPECT_EQ(reported, (std::vector<int32_t>{0, 512, 1022}));
  EXPECT_EQ(s.view.UpdateLockCount, 0);
  EXPECT_FALSE(e.Timer->Enabled());
}

TEST(TransitionEngine, TimingCurvesGiveStepsInRangeWithTheirOwnConstant) {
  // Linear: 500 of 1000 is 512, 999 is 1022.
  EXPECT_EQ(TIMTransitionEffects::StepForElapsed(tmLinear, 500, 1000), 512);
  EXPECT_EQ(TIMTransitionEffects::StepForElapsed(tmLinear, 999, 1000), 1022);
  // Exponential: exp(5t - 2.718) / 10 x 1024 runs from 6 to 1003.
  EXPECT_EQ(TIMTransitionEffects::StepForElapsed(tmExponential, 0, 1000), 6);
  EXPECT_EQ(TIMTransitionEffects::StepForElapsed(tmExponential, 1000, 1000), 1003);
  int32_t last = 0;
  for (uint32_t t = 0; t < 1000; ++t) {
    const int32_t step = TIMTransitionEffects::StepForElapsed(tmExponential, t, 1000);
    EXPECT_GE(step, last);
    last = step;
  }
  EXPECT_LE(last, 1003);
  // Logarithmic: minus infinity at 0 and negative before ~6.6 ms count as
  // 0; 1024 is reached before the end and never passed.
  EXPECT_EQ(TIMTransitionEffects::StepForElapsed(tmLogarithmic, 0, 1000), 0);
  EXPECT_EQ(TIMTransitionEffects::StepForElapsed(tmLogarithmic, 6, 1000), 0);
  EXPECT_GT(TIMTransitionEffects::StepForElapsed(tmLogarithmic, 7, 1000), 0);
  EXPECT_EQ(TIMTransitionEffects::StepForElapsed(tmLogarithmic, 990, 1000), 1024);
  EXPECT_EQ(TIMTransitionEffects::StepForElapsed(tmLinear, 5000, 1000), 1024);
  // Far past the end the exponential overflows to infinity: still the end.
  EXPECT_EQ(TIMTransitionEffects::StepForElapsed(tmExponential, 0xFFFFFFFFu, 1), 1024);
}

TEST(TransitionEngine, EarlyLogarithmicTicksDrawStepZero) {
  Session session;
  ShownView s(session);
  TIMTransitionEffects& e = s.engine();
  std::vector<int32_t> reported;
  e.OnTransitionStep = [&](TObject*, int32_t step) { reported.push_back(step); };
  StartOn(s, 17, 1000, tmLogarithmic, false);
  session.clock().Jump(3);
  session.clock().Jump(2);
  session.clock().Jump(495);
  EXPECT_EQ(reported, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_GT(e.Step, 512);
}

TEST(TransitionEngine, ElapsedTimeIsRightAcrossTheWrapOfTheTickCounter) {
  Session session;
  SetTickCountOrigin((uint64_t(1) << 32) - 300 - session.clock().NowMs());
  ShownView s(session);
  TIMTransitionEffects& e = s.engine();
  StartOn(s, 1, 1000, tmLinear, false);
  EXPECT_EQ(e.StartTick, 0xFFFFFFFFu - 299);
  session.clock().Jump(500);
  EXPECT_LT(GetTickCount(), e.StartTick) << "the counter wrapped";
  EXPECT_EQ(e.Step, 512);
  EXPECT_TRUE(e.Running);
}

TEST(TransitionEngine, TheExponentialEndShowsTheNewPictureWithRefreshOnEnd) {
  for (bool refresh : {false, true}) {
    Session session;
    ShownView s(session);
    TIMTransitionEffects& e = s.engine();
    StartOn(s, 1, 1000, tmExponential, refresh);
    const auto to = Copy(*e.ToBitmap);
    int32_t lastFrame = 0;
    std::unique_ptr<TBitmap> shownAtStop;
    e.OnTransitionStep = [&](TObject*, int32_t step) { lastFrame = step; };
    e.OnTransitionStop = [&](TObject*) { shownAtStop = Copy(s.view.Surface()); };
    const int updatesBefore = s.view.updates;
    for (int i = 0; i < 20 && e.Running; ++i) session.clock().Jump(100);
    ASSERT_FALSE(e.Running);
    EXPECT_LE(lastFrame, 1003);
    ASSERT_NE(shownAtStop, nullptr);
    // Without the refresh the last cross-fade frame (step <= 1003) stays.
    EXPECT_EQ(SameTopLeft(*shownAtStop, *to), refresh) << refresh;
    EXPECT_EQ(s.view.updates > updatesBefore, refresh) << "the view lays out only when asked";
  }
}

TEST(TransitionEngine, PanAndZoomWithRefreshOnEndKeepsItsLastFrameButLaysOut) {
  Session session;
  ShownView s(session);
  TIMTransitionEffects& e = s.engine();
  // The source at the client size, shown 1:1: every frame is the source.
  TIMBitmap source;
  source.AllocateImage(s.cw, s.ch, im24RGB);
  FillPicture(*e.FromBitmap, s.cw, s.ch, 0, 0);
  for (int32_t r = 0; r < s.ch; ++r) std::memcpy(source.RowPointer(r), e.FromBitmap->ScanLine(r), size_t(s.cw) * 3);
  const auto expected = Copy(*e.FromBitmap);
  e.PanZoomSource = &source;
  e.PanZoomStart = e.PanZoomEnd = TRect{0, 0, s.cw, s.ch};
  StartOn(s, kPanZoomEffect, 100, tmLinear, true);
  std::unique_ptr<TBitmap> shownAtStop;
  e.OnTransitionStop = [&](TObject*) { shownAtStop = Copy(s.view.Surface()); };
  const int updatesBefore = s.view.updates;
  session.clock().Jump(200);
  ASSERT_FALSE(e.Running);
  ASSERT_NE(shownAtStop, nullptr);
  EXPECT_TRUE(SameTopLeft(*shownAtStop, *expected)) << "ToBitmap is not copied over pan and zoom";
  EXPECT_GT(s.view.updates, updatesBefore);
}

TEST(TransitionEngine, DurationZeroEndsAfterOneFrame) {
  Session session;
  ShownView s(session);
  TIMTransitionEffects& e = s.engine();
  StartOn(s, 5, 0, tmLinear, false);
  session.clock().Jump(1);
  EXPECT_FALSE(e.Running);
  EXPECT_EQ(e.FrameCount, 1);
  // Negative durations count as 0 instead of never ending.
  StartOn(s, 5, -20, tmLinear, false);
  EXPECT_EQ(e.Duration, 0);
  session.clock().Jump(1);
  EXPECT_FALSE(e.Running);
}

TEST(TransitionEngine, StopFiresOnceAfterRunningEndsAndThePicturesShrink) {
  Session session;
  ShownView s(session);
  TIMTransitionEffects& e = s.engine();
  int stops = 0;
  s.view.SetOnTransitionStop([&](TObject* sender) {
    ++stops;
    EXPECT_EQ(sender, &s.view);
    EXPECT_FALSE(e.Running);
    EXPECT_FALSE(s.view.TransitionRunning());
    for (TBitmap* b : {e.FromBitmap.get(), e.ToBitmap.get(), e.FrameBitmap.get()}) {
      EXPECT_EQ(b->Width(), 1);
      EXPECT_EQ(b->Height(), 1);
    }
    EXPECT_EQ(s.view.UpdateLockCount, 0);
  });
  StartOn(s, 3, 1000, tmLinear, false);
  session.clock().Jump(100);
  e.Stop();
  e.Stop();
  EXPECT_EQ(stops, 1);
  // The fields keep their values; the timer fires no more.
  EXPECT_EQ(e.Effect, 3);
  EXPECT_EQ(e.Step, 102);
  session.clock().Jump(100);
  EXPECT_EQ(e.FrameCount, 1);
}

TEST(TransitionEngine, AHandlerMayStartTheNextTransitionFromEitherEvent) {
  Session session;
  ShownView s(session);
  TIMTransitionEffects& e = s.engine();
  int stops = 0;
  // The stop event of the first starts the second, which begins at step 0.
  e.OnTransitionStop = [&](TObject*) {
    if (++stops == 1) StartOn(s, 3, 1000, tmLinear, false);
  };
  StartOn(s, 1, 100, tmLinear, false);
  session.clock().Jump(150);
  ASSERT_TRUE(e.Running);
  EXPECT_EQ(e.Effect, 3);
  EXPECT_EQ(e.Step, 0);
  EXPECT_EQ(e.FrameCount, 0);
  // The step event stops and restarts: that tick draws nothing.
  e.OnTransitionStep = [&](TObject*, int32_t) {
    e.OnTransitionStep = nullptr;
    e.Stop();
    StartOn(s, 5, 1000, tmLinear, false);
  };
  session.clock().Jump(300);
  ASSERT_TRUE(e.Running);
  EXPECT_EQ(e.Effect, 5);
  EXPECT_EQ(e.Step, 0);
  EXPECT_EQ(e.FrameCount, 0);
  EXPECT_EQ(s.view.UpdateLockCount, 1);
}

TEST(TransitionEngine, ResizingOrEmptyingTheViewStopsARunningTransition) {
  Session session;
  ShownView s(session);
  int stops = 0;
  s.view.SetOnTransitionStop([&](TObject*) { ++stops; });
  StartOn(s, 1, 1000, tmLinear, false);
  session.clock().Jump(10);
  s.view.SetBounds(0, 0, 80, 60);
  session.pump();
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(s.view.TransitionRunning());
  s.cw = s.view.ClientWidth();
  s.ch = s.view.ClientHeight();
  StartOn(s, 1, 1000, tmLinear, false);
  s.view.MakeEmpty();
  EXPECT_EQ(stops, 2);
  EXPECT_FALSE(s.view.TransitionRunning());
}

TEST(TransitionEngine, FreeingARunningEngineFiresNothingAndKeepsTheLock) {
  Session session;
  int stops = 0;
  {
    ShownView s(session);
    s.view.SetOnTransitionStop([&](TObject*) { ++stops; });
    StartOn(s, 1, 1000, tmLinear, false);
    const int components = s.view.ComponentCount();
    s.view.FreeTransitionEngine();
    EXPECT_EQ(s.view.UpdateLockCount, 1);
    EXPECT_EQ(s.view.ComponentCount(), components - 1) << "the timer went with the engine";
    session.clock().Jump(100);
    s.view.CreateTransitionEngine();
    s.view.SetOnTransitionStop([&](TObject*) { ++stops; });
    StartOn(s, 1, 1000, tmLinear, false);
    // Freeing the view frees its running engine the same way.
  }
  EXPECT_EQ(stops, 0);
}

TEST(TransitionEngine, EveryTickPutsTheFrameOnTheWindow) {
  Session session;
  ShownView s(session);
  TIMTransitionEffects& e = s.engine();
  for (uint8_t effect : {1, 17, 29, 31, 49, 81}) {
    StartOn(s, effect, 1000, tmLinear, false);
    for (int i = 0; i < 5; ++i) {
      session.clock().Jump(150);
      ASSERT_TRUE(e.Running);
      EXPECT_TRUE(SameTopLeft(s.view.Surface(), *e.FrameBitmap)) << int(effect) << " tick " << i;
    }
    e.Stop();
  }
}

TEST(TransitionEngine, TablePercentTakesHalvesToEven) {
  EXPECT_EQ(TIMTransitionEffects::PercentForStep(128), 12);
  EXPECT_EQ(TIMTransitionEffects::PercentForStep(384), 38);
  EXPECT_EQ(TIMTransitionEffects::PercentForStep(512), 50);
  EXPECT_EQ(TIMTransitionEffects::PercentForStep(640), 62);
  EXPECT_EQ(TIMTransitionEffects::PercentForStep(5), 0);
  EXPECT_EQ(TIMTransitionEffects::PercentForStep(1024), 100);
  // Through a table member: "Wipe from Top Left" at step 128 of a 100 x 50
  // frame reveals (0, 0, 12, 6): MulDiv(100, 12, 100) and MulDiv(12, 50, 100).
  TImagingView view;
  TIMTransitionEffects& e = *view.Transitions;
  Load(e, 100, 50);
  e.Effect = 49;
  e.Step = 0;
  e.DrawFrame();
  EXPECT_TRUE(SamePixels(*e.FrameBitmap, *e.FromBitmap)) << "step 0 copies the old picture";
  e.Step = 128;
  e.DrawFrame();
  EXPECT_TRUE(Pixel(*e.FrameBitmap, 11, 5) == Pixel(*e.ToBitmap, 11, 5));
  EXPECT_TRUE(Pixel(*e.FrameBitmap, 12, 5) == Pixel(*e.FromBitmap, 12, 5));
  EXPECT_TRUE(Pixel(*e.FrameBitmap, 11, 6) == Pixel(*e.FromBitmap, 11, 6));
  EXPECT_EQ(e.FrameBitmap->Canvas().StretchBltMode, HALFTONE);
}

TEST(TransitionEngine, StepsOutsideTheRangeAreHeldToItBeforeDrawing) {
  TImagingView view;
  TIMTransitionEffects& e = *view.Transitions;
  Load(e, 5, 4);
  for (uint8_t effect : {17, 21, 25, 31}) {
    e.Effect = effect;
    e.Step = -5000;
    e.DrawFrame();
    EXPECT_EQ(e.Step, 0);
    e.Step = 1 << 20;
    e.DrawFrame();
    EXPECT_EQ(e.Step, 1024);
  }
  e.Effect = 17;
  e.Step = 1 << 20;
  e.DrawFrame();
  EXPECT_TRUE(SamePixels(*e.FrameBitmap, *e.ToBitmap));
}

}  // namespace

}  // namespace transitions_engine_test
