// Rulers: nothing for a ruler of no length, labels that never read upside
// down (by the turn chosen and by where the ink lands), the three label
// places, the tick scale, and scale walks that end for steps too small or no
// numbers at all.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "imaging/view/vect/imvectdraw_text.h"
#include "platform/testing/session.h"
#include "tests/imaging/view/vect/vect_drawtext_support.h"

namespace vect_drawruler_ruler_test {

namespace {

TRect NothingYet() { return Rect(2000000000, 2000000000, -2000000000, -2000000000); }

// Draws a ruler on a white 200 x 200 bitmap: width 1, black, pixels, the
// value measured from the points; the font record an em of 10, which the
// ruler takes as 10 points (an em of 13 at 96 pixels per inch: glyphs
// 5 x 10 a step of 6 apart, cells 13 high).
struct RulerDraw {
  DrawBench b{200, 200};
  TRect bounds = NothingYet();
  std::unique_ptr<TLogFont> font = EmFont(10);
  void Draw(TImagingVect& v, TPoint p1, TPoint p2, uint8_t label, uint8_t unit = imuPIXELS) {
    v.DrawRuler(*b.canvas, p1, p2, font.get(), 1.0, 1.0, label, 1, 0, unit, -1, bounds);
  }
};

TEST(VectDrawRuler, NoLengthDrawsNothing) {
  Session session;
  TImagingVect v;
  for (uint8_t label = 0; label <= 4; ++label) {
    SCOPED_TRACE(int(label));
    RulerDraw d;
    d.Draw(v, {50, 60}, {50, 60}, label);
    EXPECT_EQ(d.b.InkCount(Rect(0, 0, 199, 199)), 0);
    EXPECT_EQ(Box4(d.bounds), Box4(NothingYet()));
  }
}

// The turn of the text: along the line, never with its reading direction
// pointing left (cos < 0), and turned exactly when the line points left.
TEST(VectDrawRuler, TextNeverUpsideDown) {
  constexpr double pi = std::numbers::pi;
  for (int32_t deg = 0; deg < 360; deg += 15) {
    SCOPED_TRACE(deg);
    const TPoint p1{100, 100};
    // Screen y grows downwards: a line at deg counter-clockwise.
    const TPoint p2{100 + static_cast<int32_t>(std::lround(80 * std::cos(deg * pi / 180))),
                    100 - static_cast<int32_t>(std::lround(80 * std::sin(deg * pi / 180)))};
    const double t = std::atan2(-(p2.Y - p1.Y), p2.X - p1.X);
    double q = 0;
    const int32_t esc = RulerTextEscapement(p1, p2, q);
    const double e = esc / 10.0 * pi / 180;
    EXPECT_GE(std::cos(e), -1e-9);
    // Parallel to the line, up to half a turn and the cut to tenths of a degree.
    EXPECT_LT(std::fabs(std::sin(e - t)), 2e-3);
    const bool turned = deg >= 90 && deg < 270;
    EXPECT_EQ(RulerTextTurned(p1, p2), turned);
    // q is the same turn as the screen direction (cos q, sin q), y downwards.
    EXPECT_NEAR(std::cos(q), std::cos(e), 2e-3);
    EXPECT_NEAR(std::sin(q), -std::sin(e), 2e-3);
  }
}

// A centred label reads the same way whichever end the ruler starts at: the
// two drawings put their ink in the same place up to a pixel or so of
// rounding, where a label turned upside down would lie across the line.
TEST(VectDrawRuler, ReversedRulerDrawsTheSameLabel) {
  Session session;
  TImagingVect v;
  const TPoint ends[][2] = {{{20, 100}, {180, 100}}, {{100, 20}, {100, 180}}, {{30, 40}, {170, 160}},
                            {{30, 160}, {170, 40}},  {{40, 20}, {160, 180}}, {{20, 130}, {180, 70}}};
  struct Centroid {
    double x = 0, y = 0;
    int32_t n = 0;
  };
  const auto centroid = [](const DrawBench& b) {
    Centroid c;
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 200; ++x)
        if (b.Ink(x, y)) {
          c.x += x;
          c.y += y;
          ++c.n;
        }
    c.x /= c.n;
    c.y /= c.n;
    return c;
  };
  for (const auto& e : ends) {
    SCOPED_TRACE(testing::Message() << e[0].X << "," << e[0].Y << " - " << e[1].X << "," << e[1].Y);
    RulerDraw a, b;
    a.Draw(v, e[0], e[1], 2);
    b.Draw(v, e[1], e[0], 2);
    const Centroid ca = centroid(a.b), cb = centroid(b.b);
    EXPECT_GT(ca.n, 300);  // the line, the ticks and "160.00 pixels" or so
    EXPECT_NEAR(ca.n, cb.n, ca.n / 20);
    EXPECT_LT(std::hypot(ca.x - cb.x, ca.y - cb.y), 1.5);
    // Upright text hangs from its top on the line: the ink leans to the
    // side below a sloping line.
    if (e[0].Y != e[1].Y && e[0].X != e[1].X) {
      const double lineY = e[0].Y + (ca.x - e[0].X) * (e[1].Y - e[0].Y) / (e[1].X - e[0].X);
      EXPECT_GT(ca.y, lineY + 1);
    }
  }
}

// Where the text of each label kind lands, hand-computed for a level ruler
// 100 long: "100.00 pixels" is 13 cells (78 wide, 13 high); glyphs stand
// from the cell's top, 10 rows high.
TEST(VectDrawRuler, LabelPlaces) {
  Session session;
  TImagingVect v;
  struct Case {
    uint8_t label;
    TPoint p1, p2;
    TRect ink;  // of the text only, inclusive
  };
  const Case cases[] = {
      // 1: at the start, after a space.
      {1, {20, 50}, {120, 50}, Rect(26, 50, 102, 59)},
      {1, {120, 50}, {20, 50}, Rect(26, 50, 102, 59)},
      // 2: centred, (100 - 78) / 2 = 11 in.
      {2, {20, 50}, {120, 50}, Rect(31, 50, 107, 59)},
      {2, {120, 50}, {20, 50}, Rect(31, 50, 107, 59)},
      // 3: ending at the far end, 100 - 78 = 22 in.
      {3, {20, 50}, {120, 50}, Rect(42, 50, 118, 59)},
      {3, {120, 50}, {20, 50}, Rect(42, 50, 118, 59)},
      // Straight down and straight up: reading downwards, centred, the
      // glyphs' feet towards the left: cells 13 wide from the line, glyphs
      // 10 of them next to it.
      {2, {100, 20}, {100, 120}, Rect(90, 31, 99, 107)},
      {2, {100, 120}, {100, 20}, Rect(90, 31, 99, 107)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.label) << ": " << c.p1.X << "," << c.p1.Y << " - " << c.p2.X << ","
                                    << c.p2.Y);
    RulerDraw d;
    d.Draw(v, c.p1, c.p2, c.label);
    const bool level = c.p1.Y == c.p2.Y;
    // Leave out the line, and the ticks across the ends.
    const TRect area = level ? Rect(22, 51, 118, 80) : Rect(60, 22, 99, 118);
    TRect ink = d.b.InkBox(area);
    if (level) ink.Top -= 1;  // the text's first row lies on the line
    EXPECT_EQ(Box4(ink), Box4(c.ink));
    // Ticks 9 long either way across both ends.
    const TPoint tickEnd = level ? TPoint{c.p1.X, c.p1.Y - 9} : TPoint{c.p1.X + 9, c.p1.Y};
    EXPECT_TRUE(d.b.Ink(tickEnd.X, tickEnd.Y));
    EXPECT_LE(d.bounds.Left, ink.Left);
    EXPECT_GE(d.bounds.Right, ink.Right);
    EXPECT_GE(d.bounds.Bottom, ink.Bottom);
  }
}

TEST(VectDrawRuler, LabelAboveThreeIsOnlyTheLine) {
  Session session;
  TImagingVect v;
  RulerDraw d;
  d.Draw(v, {20, 50}, {120, 50}, 4);
  EXPECT_EQ(Box4(d.b.InkBox(Rect(0, 0, 199, 199))), Box4(Rect(20, 50, 120, 50)));
}

// Millimetre ticks: at 254 pixels per inch a centimetre is 100 pixels and a
// tick (a millimetre) 10; every fifth is longer, every tenth longer still.
// A ruler reaching far outside the picture keeps the ticks that fall inside
// it in their places.
TEST(VectDrawRuler, ScaleTicks) {
  Session session;
  TImagingVect v;
  v.SetDpi(254, 254);
  struct Case {
    const char* name;
    TPoint p1, p2;
  };
  const Case cases[] = {{"inside", {20, 150}, {120, 150}},
                        {"starting far left", {-999980, 150}, {120, 150}},
                        {"ending far right", {20, 150}, {1000120, 150}}};
  struct Probe {
    int32_t x, reach;  // the tick at x reaches `reach` rows up and down, no further
  };
  const Probe probes[] = {{20, 12}, {30, 6}, {60, 6}, {70, 8}, {110, 6}, {120, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RulerDraw d;
    d.Draw(v, c.p1, c.p2, 0, imuCENTIMETERS);
    for (const Probe& p : probes) {
      SCOPED_TRACE(p.x);
      EXPECT_TRUE(d.b.Ink(p.x, 150 - p.reach));
      EXPECT_TRUE(d.b.Ink(p.x, 150 + p.reach));
      EXPECT_FALSE(d.b.Ink(p.x, 150 + p.reach + 1));
    }
    // Nothing between the ticks but the line.
    EXPECT_FALSE(d.b.Ink(35, 147));
    EXPECT_EQ(d.b.Ink(130, 144), c.p2.X > 120);  // ticks past 120 only on the longer ruler
    EXPECT_GE(d.bounds.Bottom, 150 + 12);
  }
}

// A huge scale factor makes the step between ticks tiny: the walk stops
// after a bounded number of ticks, all at the start. Steps that are no
// finite positive number draw only the line.
TEST(VectDrawRuler, ScaleWalkEnds) {
  Session session;
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double scale;
    bool ticks;
  };
  const Case cases[] = {{"1e9", 1e9, true},
                        {"1e300", 1e300, true},
                        {"infinite: step 0", inf, false},
                        {"not a number", std::nan(""), false},
                        {"denormal: infinite step", 1e-320, false},
                        {"0: no step", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImagingVect v;
    v.ScaleFactor = c.scale;  // as a stored file may bring it, unchecked
    RulerDraw d;
    d.Draw(v, {20, 150}, {120, 150}, 0);
    EXPECT_TRUE(d.b.Ink(70, 150));  // the line
    // Ticks (and their labels) only at the start, if any.
    EXPECT_EQ(d.b.InkCount(Rect(40, 100, 199, 149)), 0);
    EXPECT_EQ(d.b.Ink(20, 140), c.ticks);
  }
}


// In pixels at 100 % a tick falls every tenth of a pixel: ten ticks and a
// long one per pixel, a dense band, but it runs the whole length of the
// ruler and no further.
TEST(VectDrawRuler, DenseScalesRunToTheEnd) {
  Session session;
  TImagingVect v;
  RulerDraw d;
  d.Draw(v, {20, 150}, {120, 150}, 0);
  // The steps are summed as doubles: a long tick lands on x or next to it.
  for (int32_t x : {21, 60, 100, 118}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(d.b.Ink(x, 150 + 11) || d.b.Ink(x + 1, 150 + 11));
  }
  EXPECT_EQ(d.b.InkCount(Rect(150, 130, 199, 170)), 0) << "no ticks past the end";
}
}  // namespace

}  // namespace vect_drawruler_ruler_test
