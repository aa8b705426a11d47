// Angles drawn as their points are placed (nothing, one leg, both legs with
// the value and its arc), and the Greek character set of measuring texts
// under a Greek locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "imaging/model/core/imgeometry.h"
#include "platform/sysmetrics.h"
#include "platform/testing/session.h"
#include "tests/imaging/view/vect/vect_drawtext_support.h"
#include "tests/imaging/view/vect/vect_test_support.h"

namespace vect_drawruler_angle_test {

namespace {

TIMVItemRecord Angle(int32_t placed) {
  TIMVItemRecord r = Rec(vikAngle, 0, 0, 0, 0);
  const TPoint pts[3] = {{20, 100}, {100, 100}, {100, 20}};
  for (int32_t i = 0; i < placed; ++i) r.AnglePoints[i] = pts[i];
  r.Font = EmFont(10);
  r.PenColor = 0;
  return r;
}

TEST(VectDrawAngle, GrowsWithItsPoints) {
  Session session;
  TImagingVect v;
  for (int32_t placed = 0; placed <= 3; ++placed) {
    SCOPED_TRACE(placed);
    DrawBench b(200, 200);
    TIMVItemRecord r = Angle(placed);
    b.Place(r);
    const TRect before = r.DrawnBounds;
    v.DrawAngle(b.ctx, r);
    const int32_t all = b.InkCount(Rect(0, 0, 199, 199));
    // A polyline leaves out its last point.
    const int32_t firstLeg = b.InkCount(Rect(20, 100, 99, 100));
    const int32_t secondLeg = b.InkCount(Rect(100, 20, 100, 99));
    // Text hangs from the vertex to the right, past the arc's reach.
    const int32_t text = b.InkCount(Rect(122, 101, 160, 115));
    if (placed == 0) {
      EXPECT_EQ(all, 0);
      EXPECT_EQ(Box4(r.DrawnBounds), Box4(before));
      continue;
    }
    if (placed == 1) {
      EXPECT_LE(all, 1);
      continue;
    }
    EXPECT_EQ(firstLeg, 80);
    if (placed == 2) {
      EXPECT_EQ(all, 80);  // one leg, no value, no arc
      EXPECT_EQ(secondLeg, 0);
      continue;
    }
    EXPECT_GE(secondLeg, 79);
    EXPECT_GT(text, 20);
    // The arc (radius 80 div 4 = 20) spans the angle the text gives: from
    // the leg towards the first point round to the other leg.
    const double degrees = VertexAngle(20, 100, 100, 100, 100, 20) * 180 / 3.141592653589793;
    const bool quarter = std::fabs(degrees - 90) < 1e-9;
    ASSERT_TRUE(quarter || std::fabs(degrees - 270) < 1e-9);
    const auto nearInk = [&](int32_t x, int32_t y) { return b.InkCount(Rect(x - 1, y - 1, x + 1, y + 1)) > 0; };
    EXPECT_EQ(nearInk(86, 86), quarter);  // between the legs
    EXPECT_EQ(nearInk(86, 114), !quarter);
    EXPECT_EQ(nearInk(114, 86), !quarter);
    EXPECT_LE(r.DrawnBounds.Left, 20);
    EXPECT_GE(r.DrawnBounds.Right, 122);
  }
}

// Ruler and angle texts ask for the Greek character set under a Greek
// locale (the face then covers Greek), and only then.
TEST(VectDrawAngle, GreekLocaleGivesGreekCharset) {
  Session session;
  TImagingVect v;
  RecordingFontEngine::Log log;
  std::unique_ptr<TFontEngine> before = SetFontEngine(std::make_unique<RecordingFontEngine>(log));
  for (const int32_t language : {0x0408, 0x0409, 0x0419}) {
    SCOPED_TRACE(language);
    SetLocaleLanguageHook([language] { return language; });
    for (const bool ruler : {false, true}) {
      log.charsets.clear();
      DrawBench b(200, 200);
      TIMVItemRecord r = Angle(3);
      b.Place(r);
      if (ruler) {
        TRect bounds{};
        v.DrawRuler(*b.canvas, {20, 100}, {150, 60}, r.Font.get(), 1, 1, 2, 1, 0, imuPIXELS, -1, bounds);
      } else {
        v.DrawAngle(b.ctx, r);
      }
      ASSERT_FALSE(log.charsets.empty());
      const bool greek = language == 0x0408;
      for (const TFontCharset c : log.charsets) EXPECT_EQ(c == 161, greek);
      EXPECT_GT(b.InkCount(Rect(0, 0, 199, 199)), 100);
    }
  }
  SetLocaleLanguageHook([] { return 0x0409; });
  SetFontEngine(std::move(before));
}

}  // namespace

}  // namespace vect_drawruler_angle_test
