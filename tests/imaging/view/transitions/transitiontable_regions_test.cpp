// The region builders as span lists on small frames, worked out by hand,
// and the region-clipped members: what they cover at the ends of the
// transition, that they draw only the new picture in place, and that the
// random members stay within their jitter and grow with the progress.
#include <gtest/gtest.h>

#include <array>
#include <numbers>
#include <vector>

#include "imaging/view/transitions/imtransitionregions.h"
#include "tests/imaging/view/transitions/transitiontable_support.h"

namespace transitiontable_regions_test {

namespace {
using fxtest::CopyOf;
using fxtest::Picture;
using fxtest::Play;
using fxtest::SamePixel;
using fxtest::SamePixels;

// Rectangles as (left, top, right, bottom) tuples, which compare and print.
using TSpan = std::array<int32_t, 4>;
std::vector<TSpan> R(std::initializer_list<TRect> rects) {
  std::vector<TSpan> out;
  for (const TRect& r : rects) out.push_back({r.Left, r.Top, r.Right, r.Bottom});
  return out;
}
// The span list of a region: its rectangles band by band.
std::vector<TSpan> Spans(const TPixelRegion& region) {
  std::vector<TSpan> out;
  for (const TRect& r : region.Rects()) out.push_back({r.Left, r.Top, r.Right, r.Bottom});
  return out;
}

// The region with x and y exchanged.
TPixelRegion Transposed(const TPixelRegion& region) {
  TRegionUnion u;
  for (const TRect& r : region.Rects()) u.Add(r.Top, r.Left, r.Bottom, r.Right);
  return u.Build();
}

TPixelRegion Frame(int32_t w, int32_t h) { return TPixelRegion::FromRect(Rect(0, 0, w, h)); }

// The part of a region inside the frame.
TPixelRegion Inside(const TPixelRegion& region, int32_t w, int32_t h) {
  return *TPixelRegion::Combine(region, Frame(w, h), RGN_AND);
}

TEST(TransitionRegions, UnionOfRectanglesIsOneSpanList) {
  TRegionUnion u;
  u.Add(0, 0, 4, 2);
  u.Add(6, 2, 3, 0);  // reversed corners count as ordered
  u.Add(2, 1, 5, 3);
  u.Add(9, 9, 9, 12);  // empty
  EXPECT_EQ(Spans(u.Build()), R({Rect(0, 0, 6, 2), Rect(2, 2, 5, 3)}));
  EXPECT_TRUE(TRegionUnion().Build().Empty());
}

TEST(TransitionRegions, BarsInBothPhasesByKind) {
  // 20 x 20: bands of 5 rows at 0, 10, 20 (phase 1, distance 7), or the
  // bands at 0, 10 full and those at 5, 15 advancing by 27 - 20 = 7.
  const struct {
    int kind;
    int32_t dist;
    std::vector<TSpan> rows;
  } cases[] = {
      {1, 7, R({Rect(13, 0, 20, 5), Rect(13, 10, 20, 15), Rect(13, 20, 20, 25)})},
      {2, 7, R({Rect(0, 0, 7, 5), Rect(0, 10, 7, 15), Rect(0, 20, 7, 25)})},
      {3, 7,
       R({Rect(13, 0, 20, 5), Rect(0, 5, 7, 10), Rect(13, 10, 20, 15), Rect(0, 15, 7, 20), Rect(13, 20, 20, 25),
          Rect(0, 25, 7, 30)})},
      {4, 7, R({Rect(0, 0, 7, 5), Rect(0, 10, 7, 15), Rect(0, 20, 7, 25)})},
      {5, 7, R({Rect(13, 0, 20, 5), Rect(13, 10, 20, 15), Rect(13, 20, 20, 25)})},
      {1, 27, R({Rect(0, 0, 20, 5), Rect(13, 5, 20, 10), Rect(0, 10, 20, 15), Rect(13, 15, 20, 20)})},
      {2, 27, R({Rect(0, 0, 20, 5), Rect(0, 5, 7, 10), Rect(0, 10, 20, 15), Rect(0, 15, 7, 20)})},
      {3, 27, R({Rect(0, 0, 20, 5), Rect(0, 10, 20, 15)})},
      {4, 27, R({Rect(0, 0, 20, 5), Rect(13, 5, 20, 10), Rect(0, 10, 20, 15), Rect(13, 15, 20, 20)})},
      {5, 27, R({Rect(0, 0, 20, 5), Rect(0, 5, 7, 10), Rect(0, 10, 20, 15), Rect(0, 15, 7, 20)})},
  };
  for (const auto& c : cases) {
    const TPixelRegion rows = BarsRegion(c.dist, 0, 20, 20, 0, c.kind, 0);
    EXPECT_EQ(Spans(rows), c.rows) << "kind " << c.kind << " distance " << c.dist;
    // Columns are the same turned on the diagonal.
    EXPECT_EQ(BarsRegion(0, c.dist, 20, 20, 0, 0, c.kind), Transposed(rows)) << "kind " << c.kind;
  }
  // Within Snap of the far edge the bands complete at once.
  EXPECT_EQ(Spans(BarsRegion(15, 0, 20, 20, 6, 2, 0)),
            R({Rect(0, 0, 20, 5), Rect(0, 10, 20, 15), Rect(0, 20, 20, 25)}));
  EXPECT_EQ(Spans(BarsRegion(14, 0, 20, 20, 6, 2, 0)).front(), (TSpan{0, 0, 14, 5}));
  EXPECT_TRUE(BarsRegion(7, 7, 20, 20, 0, 0, 0).Empty());
}

TEST(TransitionRegions, BarsInFromRightByHalves) {
  // "Bars in from Right" on 100 x 40: at 50 % the bands at 0, 10, ... are
  // complete and none between them has started; at 75 % those between
  // are half filled from the right.
  const TRect area = Rect(0, 0, 100, 40);
  TPixelRegion half = Inside(EffectRegion(82, area, 1, 50, {}), 100, 40);
  EXPECT_EQ(Spans(half), R({Rect(0, 0, 100, 5), Rect(0, 10, 100, 15), Rect(0, 20, 100, 25), Rect(0, 30, 100, 35)}));
  TPixelRegion late = Inside(EffectRegion(82, area, 1, 75, {}), 100, 40);
  EXPECT_EQ(late.Rects().size(), 8u);
  EXPECT_EQ(Spans(late)[1], (TSpan{50, 5, 100, 10}));
}

TEST(TransitionRegions, ShredsWithoutJitterAreExact) {
  // Once the distance reaches the side no random draw is made and the
  // bands end exactly; 22 rows overlap each next band by 22 mod 5 = 2.
  int calls = 0;
  const TEffectRandom counting = [&calls](int32_t) { return ++calls, 0; };
  EXPECT_EQ(ShredRegion(20, 0, 20, 22, 2, 0, counting), Frame(20, 27));
  EXPECT_EQ(ShredRegion(20, 0, 20, 22, 1, 0, counting), Frame(20, 27));
  EXPECT_EQ(calls, 0);
  // Before that, each band end moves by the difference of two draws of
  // W div 7 = 2 (0 or 1): draws 1, 0 push the first band out by one.
  std::vector<int32_t> draws = {1, 0, 0, 1, 0, 0, 1, 1};
  std::vector<int32_t> seen;
  size_t k = 0;
  const TEffectRandom scripted = [&](int32_t n) {
    seen.push_back(n);
    return draws[k++ % draws.size()];
  };
  EXPECT_EQ(Spans(ShredRegion(7, 0, 20, 20, 2, 0, scripted)),
            R({Rect(0, 0, 8, 5), Rect(0, 5, 6, 10), Rect(0, 10, 7, 20)}));
  EXPECT_EQ(seen, std::vector<int32_t>(8, 2));
  // Columns from the bottom without jitter (random source left out).
  EXPECT_EQ(Spans(ShredRegion(0, 6, 10, 20, 0, 1, {})), R({Rect(0, 14, 10, 20)}));
}

TEST(TransitionRegions, SpecklesAheadOfTheEdge) {
  // 200 wide: zone 20 deep, speckles of 2, ten places, the first seven in
  // the nearer part. Draws of 0 add every speckle; draws of i - 1 only the
  // two nearest places.
  const TEffectRandom zero = [](int32_t) { return 0; };
  const TEffectRandom highest = [](int32_t n) { return n - 1; };
  EXPECT_EQ(Inside(SpeckleRegion(50, 0, 200, 10, 2, 0, zero), 200, 10), TPixelRegion::FromRect(Rect(0, 0, 70, 10)));
  EXPECT_EQ(Inside(SpeckleRegion(50, 0, 200, 10, 2, 0, highest), 200, 10), TPixelRegion::FromRect(Rect(0, 0, 54, 10)));
  EXPECT_EQ(Inside(SpeckleRegion(50, 0, 200, 10, 1, 0, highest), 200, 10),
            TPixelRegion::FromRect(Rect(146, 0, 200, 10)));
  EXPECT_EQ(Inside(SpeckleRegion(0, 50, 10, 200, 0, 1, highest), 10, 200),
            TPixelRegion::FromRect(Rect(0, 146, 10, 200)));
  // Once the distance reaches the side: solid, no speckles.
  EXPECT_EQ(Inside(SpeckleRegion(20, 0, 20, 20, 1, 0, zero), 20, 20), Frame(20, 20));
  EXPECT_EQ(Inside(EffectRegion(143, Rect(0, 0, 20, 20), 1, 100, highest), 20, 20), Frame(20, 20));
}

TEST(TransitionRegions, TrianglesFansAndTurns) {
  // Pixels whose centres lie inside: x + y <= 8 inside (0,0), (10,0), (0,10).
  const TPixelRegion t = TriangleRegion(0, 0, 10, 0, 0, 10);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x) {
      if (x + y <= 8) {
        EXPECT_TRUE(t.Contains(x, y)) << x << "," << y;
      } else if (x + y >= 10) {
        EXPECT_FALSE(t.Contains(x, y)) << x << "," << y;
      }
    }
  // Four rim points over a whole turn from straight up: up, right, down,
  // left, the last quarter (left back to up) left out.
  const long double pi = std::numbers::pi_v<long double>;
  const TPixelRegion fan = FanRegion(10, 10, 10, -pi / 2, 3 * pi / 2, 4);
  EXPECT_TRUE(fan.Contains(12, 5));
  EXPECT_TRUE(fan.Contains(12, 12));
  EXPECT_TRUE(fan.Contains(5, 12));
  EXPECT_FALSE(fan.Contains(6, 6));
  EXPECT_TRUE(FanRegion(10, 10, 10, 0, pi, 0).Empty());
  EXPECT_TRUE(FanRegion(10, 10, 10, 0, pi, 1).Empty());
  // A quarter turn is clockwise on the screen (y down).
  TPoint points[2] = {{20, 10}, {10, 0}};
  TurnPoints(points, 1, 10, 10, pi / 2);
  EXPECT_EQ(points[0].X, 10);
  EXPECT_EQ(points[0].Y, 20);
  EXPECT_EQ(points[1].X, 20);
  EXPECT_EQ(points[1].Y, 10);
  long double s = 0, c = 0;
  SineCosine(pi / 6, s, c);
  EXPECT_NEAR(static_cast<double>(s), 0.5, 1e-15);
  EXPECT_NEAR(static_cast<double>(c * c + s * s), 1.0, 1e-15);
}

TEST(TransitionRegions, CurvedWipeIsAHalfEllipseOnTheLeftPart) {
  // "Curved Wipe from Left" on 20 x 20 at 50 %: the rectangle (-40, -5, 20,
  // 25) with 40 x 40 corners held to its height (radii 20 and 15) ends on
  // the right in half an ellipse about (0, 10): a pixel is in when its
  // centre is, (x + 1/2)^2 / 20^2 + (y + 1/2 - 10)^2 / 15^2 < 1 (no centre
  // lies on the curve with these radii).
  const TPixelRegion r = Inside(EffectRegion(77, Rect(0, 0, 20, 20), 1, 50, {}), 20, 20);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      const double dx = (x + 0.5) / 20, dy = (y + 0.5 - 10) / 15;
      EXPECT_EQ(r.Contains(x, y), dx * dx + dy * dy < 1) << x << "," << y;
    }
}

TEST(TransitionRegions, CurvesAndTurnsAgainstTheirShapes) {
  const TRect area = Rect(0, 0, 60, 30);
  // The bottom-right curve takes an ellipse 2H wide where its siblings take
  // 2W: it is not the top-left curve turned half round.
  const TPixelRegion br = EffectRegion(114, area, 1, 40, {});
  EXPECT_EQ(br, *TPixelRegion::FromRoundRect(60 - 48, 30 - 24, 180, 90, 60, 60));
  EXPECT_NE(br, *TPixelRegion::FromRoundRect(60 - 48, 30 - 24, 180, 90, 120, 60));
  // "Circular Wipe from Center" at 50 %: XP 30, YP 15 about (30, 15),
  // corners 54 x 27.
  EXPECT_EQ(EffectRegion(115, area, 1, 50, {}), *TPixelRegion::FromRoundRect(0, 0, 60, 30, 54, 27));
  // The rotating rectangle at a quarter turn (25 %: XP 15, YP 8) stands on
  // its side: half extents 7 and 4 exchanged about (30, 15).
  const TPoint turned[4] = {{34, 8}, {34, 22}, {26, 22}, {26, 8}};
  EXPECT_EQ(EffectRegion(140, area, 1, 25, {}), *TPixelRegion::FromPolygon(turned, 4, WINDING));
}

TEST(TransitionRegions, BlindsWithoutDivisionsOrPitch) {
  // 40 x 40 has no division of its own (S = 0): it counts as one, so the
  // horizontal blinds have a pitch of 40 and cover the top half at 50 %.
  const TRect square = Rect(0, 0, 40, 40);
  EXPECT_EQ(Spans(EffectRegion(154, square, 1, 50, {})), R({Rect(0, 0, 40, 20)}));
  // Bands of 160 at pitch 40 (half height 10 about row 20) with the uneven
  // blinds of pitch XP = 20, each 10 wide.
  EXPECT_EQ(Spans(EffectRegion(160, square, 1, 50, {})),
            R({Rect(0, 0, 10, 10), Rect(20, 0, 30, 10), Rect(0, 10, 40, 30), Rect(0, 30, 10, 40),
               Rect(20, 30, 30, 40)}));
  // 3 x 200 at 10 %: XP is 0, a pitch of 0 counts as 1 and the blinds are
  // 0 wide: nothing yet, and the loop ends.
  EXPECT_TRUE(EffectRegion(156, Rect(0, 0, 3, 200), 1, 10, {}).Empty());
  EXPECT_TRUE(EffectRegion(157, Rect(0, 0, 3, 200), 1, 10, {}).Empty());
}

TEST(TransitionRegions, NothingRevealedAtTheStart) {
  const TRect area = Rect(0, 0, 64, 48);
  EXPECT_TRUE(Inside(EffectRegion(116, area, 1, 0, {}), 64, 48).Empty()) << "Circular Wipe to Center";
  for (int number : {137, 138})
    for (int percent : {0, 1}) EXPECT_TRUE(EffectRegion(number, area, 1, percent, {}).Empty()) << number;
}

TEST(TransitionRegions, MembersThatCoverTheFrameAtTheEnd) {
  // Bars and crisscross bars, shreds of kinds 1 to 3, speckles, diagonal
  // triangles, curved wipes and the blinds reveal everything at 100; on an
  // odd width the kind-4 shreds leave the middle column out and the wipe to
  // the centre its middle pixel, and the sweeps always leave the last
  // hundredth of the turn.
  std::vector<int> covering;
  for (int n = 77; n <= 102; ++n) covering.push_back(n);
  for (int n : {104, 107, 108, 111, 112, 113, 114}) covering.push_back(n);
  for (int n = 117; n <= 134; ++n) covering.push_back(n);
  for (int n = 142; n <= 145; ++n) covering.push_back(n);
  for (int n = 154; n <= 163; ++n) covering.push_back(n);
  for (const auto& [w, h] : {std::pair{64, 48}, std::pair{63, 47}}) {
    const TRect area = Rect(0, 0, w, h);
    const TEffectRandom random = fxtest::SeededRandom(7);
    for (int number : covering)
      EXPECT_EQ(Inside(EffectRegion(number, area, 1, 100, random), w, h), Frame(w, h)) << number << " on " << w;
    for (int number : {103, 105, 106, 116}) {
      const TPixelRegion r = Inside(EffectRegion(number, area, 1, 100, random), w, h);
      EXPECT_EQ(r == Frame(w, h), w % 2 == 0) << number << " on " << w;
    }
    for (int number : {137, 138}) {
      const TPixelRegion r = Inside(EffectRegion(number, area, 1, 100, random), w, h);
      EXPECT_NE(r, Frame(w, h)) << number;
      EXPECT_TRUE(r.Contains(w - 1, h / 2) && r.Contains(w / 4, h - 1)) << number;
    }
  }
  // The odd-width kind-4 shreds miss exactly the middle column.
  const TPixelRegion r = Inside(EffectRegion(106, Rect(0, 0, 63, 47), 1, 100, {}), 63, 47);
  EXPECT_EQ(r, *TPixelRegion::Combine(Frame(63, 47), TPixelRegion::FromRect(Rect(31, 0, 32, 47)), RGN_DIFF));
}

TEST(TransitionRegions, RandomMembersStayWithinTheirJitterAndGrow) {
  // "Shredded from Left" and "Speckled Wipe from Left" with a seed: the
  // solid part (what every band or row holds) grows with the progress, the
  // ragged or speckled end stays within its zone, and 100 covers the frame.
  const int32_t w = 140, h = 60;
  const TRect area = Rect(0, 0, w, h);
  const TEffectRandom random = fxtest::SeededRandom(2024);
  for (int percent = 0; percent <= 100; percent += 5) {
    const TProgressExtents e = ProgressExtents(area, 1, percent);
    const int32_t jitter = e.XP < w ? w / 7 - 1 : 0;  // largest r() - r()
    const TPixelRegion shreds = Inside(EffectRegion(91, area, 1, percent, random), w, h);
    const int32_t solid = std::max(e.XP - jitter, 0);
    if (solid > 0) {
      const TPixelRegion part = TPixelRegion::FromRect(Rect(0, 0, solid, h));
      EXPECT_EQ(*TPixelRegion::Combine(shreds, part, RGN_AND), part) << percent;
    }
    EXPECT_LE(shreds.Box().Right, std::min(e.XP + jitter, w)) << percent;
    const TPixelRegion speckles = Inside(EffectRegion(142, area, 1, percent, random), w, h);
    if (e.XP > 0) {
      const TPixelRegion part = TPixelRegion::FromRect(Rect(0, 0, e.XP, h));
      EXPECT_EQ(*TPixelRegion::Combine(speckles, part, RGN_AND), part) << percent;
    }
    EXPECT_LE(speckles.Box().Right, std::min(e.XP + w / 10, w)) << percent;
  }
  EXPECT_EQ(Inside(EffectRegion(91, area, 1, 100, random), w, h), Frame(w, h));
}

TEST(TransitionRegions, MembersPaintOnlyTheNewPictureInPlace) {
  // Through the clip the whole new picture is drawn at (0, 0): every pixel
  // is the old one or the new one at its place, and at the end the covering
  // members show the new picture whole; the clip is removed afterwards.
  const int32_t w = 64, h = 48;
  auto from = Picture(w, h, false), to = Picture(w, h, true);
  const TEffectRandom random = fxtest::SeededRandom(99);
  for (int number = 77; number <= 163; ++number) {
    if (number >= 146 && number <= 153) continue;
    auto frame = CopyOf(*from);
    Play(number, *frame, *from, *to, 60, random);
    EXPECT_EQ(frame->Canvas().ClipRegion(), nullptr) << number;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        ASSERT_TRUE(SamePixel(*frame, *to, x, y) || SamePixel(*frame, *from, x, y)) << number << ": " << x << "," << y;
  }
  auto frame = CopyOf(*from);
  Play(81, *frame, *from, *to, 100);
  EXPECT_TRUE(SamePixels(*frame, *to));
}

}  // namespace

}  // namespace transitiontable_regions_test
