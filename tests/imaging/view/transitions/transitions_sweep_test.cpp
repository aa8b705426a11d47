// Every built-in effect and pan and zoom at the edges of its progress on
// frames of awkward sizes, with steps out of range and rectangles far
// outside the picture: each finishes with the step held to its range and
// the frame in place; the sanitizer build checks that no read or write
// leaves the pictures.
#include <gtest/gtest.h>

#include <climits>

#include "imaging/model/bitmap/imbitmap.h"
#include "tests/imaging/view/transitions/transitions_support.h"

namespace transitions_sweep_test {

namespace {

using namespace transitions_test;

TEST(TransitionSweep, BuiltinEffectsAndPanZoomStayInsideEveryFrame) {
  Session session;
  TImagingView view;
  TIMTransitionEffects& e = *view.Transitions;
  TIMBitmap source;
  source.AllocateImage(64, 48, im24RGB);
  e.PanZoomSource = &source;
  const TRect panZoomRects[][2] = {
      {{0, 0, 64, 48}, {-64, -48, 0, 0}},
      {{30, 20, 200, 300}, {60, 40, 61, 41}},
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
      {{10, 10, 5, 5}, {64, 48, 64, 48}},
  };
  const int32_t sizes[][2] = {{64, 48}, {40, 40}, {3, 200}, {200, 3}, {1, 1}};
  // Percent 0, 1, 50, 99 and 100, and values outside the range.
  const int32_t steps[] = {0, 10, 512, 1014, 1024, -7, 1 << 24};
  for (auto [w, h] : sizes) {
    Load(e, w, h);
    for (int effect = 1; effect <= kPanZoomEffect; ++effect) {
      if (effect > kLastBuiltinEffect && effect < kPanZoomEffect) continue;
      const int rectCases = effect == kPanZoomEffect ? 4 : 1;
      for (int rc = 0; rc < rectCases; ++rc) {
        e.PanZoomStart = panZoomRects[rc][0];
        e.PanZoomEnd = panZoomRects[rc][1];
        e.RandomCount = 0;
        for (int32_t s : steps) {
          e.Effect = static_cast<uint8_t>(effect);
          e.Step = s;
          e.DrawFrame();
          ASSERT_GE(e.Step, 0);
          ASSERT_LE(e.Step, kTransitionSteps);
          ASSERT_EQ(e.FrameBitmap->Width(), w);
          ASSERT_EQ(e.FrameBitmap->Height(), h);
          ASSERT_EQ(e.FrameRows[0], e.FrameBitmap->ScanLine(0)) << "the frame was not reallocated";
        }
      }
    }
  }
}

}  // namespace

}  // namespace transitions_sweep_test
