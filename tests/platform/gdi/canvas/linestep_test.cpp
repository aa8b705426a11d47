// One-pixel lines, LineDDA, dashes, wide pens and the sixteen pen modes:
// hand-computed pixels and a check against LineDDA.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "tests/platform/gdi/canvas/canvas_test_support.h"
#include "platform/gdi/canvas/linestep.h"

namespace linestep_test {

namespace {
using TPointSet = std::set<std::pair<int32_t, int32_t>>;

TPointSet NonWhite(const TBitmap& b) {
  TPointSet out;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if ((b.GetPixelColor(x, y) & 0xFFFFFF) != clWhite) out.insert({x, y});
  return out;
}

TEST(Lines, EndsInAllEightOctantsLeaveOutTheEndPoint) {
  struct TCase {
    TPoint To;
    TPointSet Expected;
  };
  // From (5, 5); halves round towards the larger coordinate.
  const std::vector<TCase> cases = {
      {{9, 7}, {{5, 5}, {6, 6}, {7, 6}, {8, 7}}}, {{7, 9}, {{5, 5}, {6, 6}, {6, 7}, {7, 8}}},
      {{3, 9}, {{5, 5}, {5, 6}, {4, 7}, {4, 8}}}, {{1, 7}, {{5, 5}, {4, 6}, {3, 6}, {2, 7}}},
      {{1, 3}, {{5, 5}, {4, 5}, {3, 4}, {2, 4}}}, {{3, 1}, {{5, 5}, {5, 4}, {4, 3}, {4, 2}}},
      {{7, 1}, {{5, 5}, {6, 4}, {6, 3}, {7, 2}}}, {{9, 3}, {{5, 5}, {6, 5}, {7, 4}, {8, 4}}},
  };
  for (const TCase& c : cases) {
    auto b = WhiteBitmap(12, 12);
    b->Canvas().MoveTo(5, 5);
    b->Canvas().LineTo(c.To.X, c.To.Y);
    EXPECT_EQ(NonWhite(*b), c.Expected) << c.To.X << "," << c.To.Y;
    EXPECT_EQ(b->Canvas().PenPos.X, c.To.X);
  }
}

TEST(Lines, LineDdaReportsExactlyThePixelsLineToPaints) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int32_t> coord(-12, 52);
  for (int k = 0; k < 300; ++k) {
    const int32_t x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    auto b = WhiteBitmap(40, 40);
    b->Canvas().MoveTo(x1, y1);
    b->Canvas().LineTo(x2, y2);
    TPointSet reported;
    std::vector<std::pair<int32_t, int32_t>> order;
    ASSERT_TRUE(LineDDA(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
      order.push_back({x, y});
      if (x >= 0 && y >= 0 && x < 40 && y < 40) reported.insert({x, y});
    }));
    ASSERT_EQ(NonWhite(*b), reported) << x1 << "," << y1 << " -> " << x2 << "," << y2;
    // In order from the start, one step at a time, the end point left out.
    if (!order.empty()) {
      EXPECT_EQ(order.front(), std::make_pair(x1, y1));
      EXPECT_NE(order.back(), std::make_pair(x2, y2));
    }
    for (size_t i = 1; i < order.size(); ++i) {
      EXPECT_LE(std::abs(order[i].first - order[i - 1].first), 1);
      EXPECT_LE(std::abs(order[i].second - order[i - 1].second), 1);
    }
  }
  EXPECT_FALSE(LineDDA(0, 0, 3, 3, nullptr));
}

TEST(Lines, DashesRunOnAcrossThePolylineAndClearDrawsNothing) {
  auto b = WhiteBitmap(30, 14);
  TCanvas& c = b->Canvas();
  c.SetBkMode(TRANSPARENT);
  c.Pen.Style = psDash;
  const TPoint points[] = {{0, 0}, {20, 0}, {20, 10}};
  c.Polyline(points);
  // 18 on, 6 off: the first segment's last two pixels and the second's
  // first four are the gap; the next dash starts four pixels down.
  TPointSet expected;
  for (int32_t x = 0; x < 18; ++x) expected.insert({x, 0});
  for (int32_t y = 4; y < 10; ++y) expected.insert({20, y});
  EXPECT_EQ(NonWhite(*b), expected);

  // Opaque gaps take the background colour.
  auto o = WhiteBitmap(30, 2);
  o->Canvas().SetBkMode(OPAQUE);
  o->Canvas().SetBkColor(clRed);
  o->Canvas().Pen.Style = psDot;
  o->Canvas().MoveTo(0, 0);
  o->Canvas().LineTo(12, 0);
  const TColor want[12] = {clBlack, clBlack, clBlack, clRed, clRed, clRed,
                           clBlack, clBlack, clBlack, clRed, clRed, clRed};
  for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(o->GetPixelColor(x, 0), want[x]) << x;

  auto n = WhiteBitmap(10, 10);
  n->Canvas().Pen.Style = psClear;
  n->Canvas().MoveTo(0, 0);
  n->Canvas().LineTo(9, 9);
  n->Canvas().Polyline(points);
  EXPECT_TRUE(NonWhite(*n).empty());
  EXPECT_EQ(n->Canvas().PenPos.X, 9);
}

TEST(Lines, WidePensHaveRoundCapsAndJoins) {
  auto b = WhiteBitmap(40, 30);
  TCanvas& c = b->Canvas();
  c.Pen.Width = 5;
  c.Pen.Style = psDash;  // wide pens draw solid
  c.MoveTo(10, 10);
  c.LineTo(20, 10);
  const TPointSet painted = NonWhite(*b);
  auto column = [&](int32_t x) {
    int n = 0;
    for (int32_t y = 0; y < 30; ++y) n += painted.count({x, y}) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(column(15), 5);  // rows 8 .. 12
  EXPECT_EQ(column(8), 3);   // the round caps reach two pixels past each end
  EXPECT_EQ(column(22), 3);
  EXPECT_EQ(column(7), 0);
  EXPECT_EQ(column(23), 0);

  // Every pixel clearly within half the width of a polyline is painted,
  // every pixel clearly beyond it is not, joins included.
  std::mt19937 rng(3);
  std::uniform_int_distribution<int32_t> coord(4, 35);
  for (int k = 0; k < 20; ++k) {
    auto w = WhiteBitmap(40, 40);
    const int32_t width = 3 + k % 5;
    w->Canvas().Pen.Width = width;
    std::vector<TPoint> pts;
    for (int i = 0; i < 4; ++i) pts.push_back(TPoint{coord(rng), coord(rng)});
    w->Canvas().Polyline(pts);
    const TPointSet got = NonWhite(*w);
    const long double r = width / 2.0L;
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        long double best = 1e9L;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
          const long double ax = pts[i].X + 0.5L, ay = pts[i].Y + 0.5L, bx = pts[i + 1].X + 0.5L,
                            by = pts[i + 1].Y + 0.5L, px = x + 0.5L, py = y + 0.5L;
          const long double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
          long double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
          t = std::clamp<long double>(t, 0, 1);
          best = std::min(best, std::hypot(px - ax - t * dx, py - ay - t * dy));
        }
        if (best < r - 0.25L) { EXPECT_TRUE(got.count({x, y})) << x << "," << y << " width " << width; }
        if (best > r + 0.25L) { EXPECT_FALSE(got.count({x, y})) << x << "," << y << " width " << width; }
      }
  }
}

TEST(Lines, WidePenPaintsEachPixelOnceSoXorTwiceRestores) {
  auto b = WhiteBitmap(40, 40);
  b->Canvas().Pen.Width = 6;
  b->Canvas().Pen.Mode = pmXor;
  b->Canvas().Pen.Color = clAqua;
  const TPoint pts[] = {{5, 5}, {30, 8}, {12, 30}, {33, 33}};
  b->Canvas().Polyline(pts);
  EXPECT_FALSE(NonWhite(*b).empty());
  b->Canvas().Polyline(pts);
  EXPECT_TRUE(NonWhite(*b).empty());
}

TEST(Lines, SixteenPenModes) {
  // Pen 0xF0, destination 0xCC in every channel.
  const std::pair<TPenMode, uint8_t> modes[] = {
      {pmBlack, 0x00},       {pmWhite, 0xFF},      {pmNop, 0xCC},         {pmNot, 0x33},
      {pmCopy, 0xF0},        {pmNotCopy, 0x0F},    {pmMergePenNot, 0xF3}, {pmMaskPenNot, 0x30},
      {pmMergeNotPen, 0xCF}, {pmMaskNotPen, 0x0C}, {pmMerge, 0xFC},       {pmNotMerge, 0x03},
      {pmMask, 0xC0},        {pmNotMask, 0x3F},    {pmXor, 0x3C},         {pmNotXor, 0xC3},
  };
  for (const auto& [mode, want] : modes) {
    auto b = WhiteBitmap(3, 1);
    b->Canvas().Brush.Color = RGB(0xCC, 0xCC, 0xCC);
    b->Canvas().FillRect(Rect(0, 0, 3, 1));
    b->Canvas().Pen.Color = RGB(0xF0, 0xF0, 0xF0);
    b->Canvas().Pen.Mode = mode;
    b->Canvas().MoveTo(0, 0);
    b->Canvas().LineTo(2, 0);
    EXPECT_EQ(b->GetPixelColor(1, 0), RGB(want, want, want)) << int(mode);
    EXPECT_EQ(b->GetPixelColor(2, 0), RGB(0xCC, 0xCC, 0xCC));
  }
}
}  // namespace

}  // namespace linestep_test
