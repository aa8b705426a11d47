#include <gtest/gtest.h>

#include <bitset>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "platform/gdi/canvas/gdiobjects.h"
#include "platform/gdi/canvas/gdiregions.h"

namespace regions_test {

namespace {
constexpr int kSide = 32;
using TPixels = std::bitset<kSide * kSide>;

TPixels PixelsOf(const TPixelRegion& r) {
  TPixels p;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) p[y * kSide + x] = r.Contains(x, y);
  return p;
}

// The region's own rectangles painted, which must give the same set as the
// membership test, and the box they span.
void ExpectConsistent(const TPixelRegion& r) {
  TPixels painted;
  TRect box{};
  bool first = true;
  for (const TRect& q : r.Rects()) {
    ASSERT_LT(q.Left, q.Right);
    ASSERT_LT(q.Top, q.Bottom);
    if (first) box = q, first = false;
    box = Rect(std::min(box.Left, q.Left), std::min(box.Top, q.Top), std::max(box.Right, q.Right),
               std::max(box.Bottom, q.Bottom));
    for (int y = std::max(q.Top, 0); y < std::min(q.Bottom, kSide); ++y)
      for (int x = std::max(q.Left, 0); x < std::min(q.Right, kSide); ++x) painted[y * kSide + x] = true;
  }
  EXPECT_EQ(painted, PixelsOf(r));
  EXPECT_EQ(box.Left, r.Box().Left);
  EXPECT_EQ(box.Top, r.Box().Top);
  EXPECT_EQ(box.Right, r.Box().Right);
  EXPECT_EQ(box.Bottom, r.Box().Bottom);
  // Canonical form: no empty or touching intervals, no equal touching bands.
  const auto& bands = r.Bands();
  for (size_t i = 0; i < bands.size(); ++i) {
    for (size_t k = 1; k < bands[i].Xs.size(); ++k) EXPECT_LT(bands[i].Xs[k - 1], bands[i].Xs[k]);
    if (i > 0) {
      EXPECT_LE(bands[i - 1].Bottom, bands[i].Top);
      EXPECT_FALSE(bands[i - 1].Bottom == bands[i].Top && bands[i - 1].Xs == bands[i].Xs);
    }
  }
}

// Centre rule with exact integer arithmetic: the pixel (x, y) has its centre
// at (x + 1/2, y + 1/2); an edge crossing at or left of the centre counts.
bool CentreInPolygon(const std::vector<TPoint>& pts, int x, int y, bool winding) {
  const int64_t cx2 = 2 * int64_t{x} + 1, cy2 = 2 * int64_t{y} + 1;
  int count = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    TPoint a = pts[i], b = pts[(i + 1) % pts.size()];
    int dir = 1;
    if (a.Y == b.Y) continue;
    if (a.Y > b.Y) std::swap(a, b), dir = -1;
    if (!(2 * int64_t{a.Y} <= cy2 && cy2 < 2 * int64_t{b.Y})) continue;
    const int64_t dy = b.Y - a.Y;
    // crossing x = a.X + (cy - a.Y) * (b.X - a.X) / dy, doubled and times dy
    const int64_t lhs = 2 * int64_t{a.X} * dy + (cy2 - 2 * int64_t{a.Y}) * (b.X - a.X);
    if (lhs <= cx2 * dy) count += winding ? dir : 1;
  }
  return winding ? count != 0 : (count & 1) != 0;
}

bool CentreInRoundRect(int l, int t, int r, int b, long double rx, long double ry, int x, int y) {
  const long double xc = x + 0.5L, yc = y + 0.5L;
  if (xc < l || xc >= r || yc < t || yc >= b) return false;
  const long double cx = xc < l + rx ? l + rx : xc > r - rx ? r - rx : xc;
  const long double cy = yc < t + ry ? t + ry : yc > b - ry ? b - ry : yc;
  const long double dx = (xc - cx) / rx, dy = (yc - cy) / ry;
  return (cx == xc || cy == yc) || dx * dx + dy * dy <= 1;
}
}  // namespace

TEST(Regions, RandomRectanglesCombinedAgainstSetAlgebra) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> coord(-4, kSide + 4), mode(RGN_AND, RGN_COPY);
  for (int round = 0; round < 200; ++round) {
    TPixelRegion acc;
    TPixels expect;
    for (int step = 0; step < 8; ++step) {
      const TRect q = Rect(coord(rng), coord(rng), coord(rng), coord(rng));
      const TPixelRegion piece = TPixelRegion::FromRect(q);
      TPixels p;
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
          p[y * kSide + x] = x >= std::min(q.Left, q.Right) && x < std::max(q.Left, q.Right) &&
                             y >= std::min(q.Top, q.Bottom) && y < std::max(q.Top, q.Bottom);
      ASSERT_EQ(PixelsOf(piece), p);
      const int m = step == 0 ? RGN_OR : mode(rng);
      std::optional<TPixelRegion> next = TPixelRegion::Combine(acc, piece, m);
      ASSERT_TRUE(next.has_value());
      switch (m) {
        case RGN_AND: expect &= p; break;
        case RGN_OR: expect |= p; break;
        case RGN_XOR: expect ^= p; break;
        case RGN_DIFF: expect &= ~p; break;
        default: break;  // RGN_COPY keeps the first operand
      }
      acc = std::move(*next);
      ASSERT_EQ(PixelsOf(acc), expect) << "round " << round << " step " << step << " mode " << m;
      ExpectConsistent(acc);
      // Equal sets have equal representations.
      std::optional<TPixelRegion> again = TPixelRegion::Combine(acc, TPixelRegion(), RGN_OR);
      EXPECT_TRUE(*again == acc);
    }
  }
}

TEST(Regions, PolygonsInBothModesAgainstCentreRule) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-3, kSide + 3), count(3, 9);
  for (int round = 0; round < 300; ++round) {
    std::vector<TPoint> pts(static_cast<size_t>(count(rng)));
    for (TPoint& p : pts) p = TPoint{coord(rng), coord(rng)};
    for (int mode : {ALTERNATE, WINDING}) {
      std::optional<TPixelRegion> r = TPixelRegion::FromPolygon(pts.data(), pts.size(), mode);
      ASSERT_TRUE(r.has_value());
      ExpectConsistent(*r);
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
          ASSERT_EQ(r->Contains(x, y), CentreInPolygon(pts, x, y, mode == WINDING))
              << "round " << round << " mode " << mode << " pixel " << x << "," << y;
    }
  }
}

TEST(Regions, RoundRectanglesAgainstCentreRule) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> coord(-2, kSide + 2), ellipse(0, 40);
  for (int round = 0; round < 300; ++round) {
    int l = coord(rng), t = coord(rng), r = coord(rng), b = coord(rng);
    const int w = ellipse(rng), h = ellipse(rng);
    std::optional<TPixelRegion> region = TPixelRegion::FromRoundRect(l, t, r, b, w, h);
    ASSERT_TRUE(region.has_value());
    ExpectConsistent(*region);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    long double rx = std::min<long double>(w / 2.0L, (r - l) / 2.0L), ry = std::min<long double>(h / 2.0L, (b - t) / 2.0L);
    if (rx <= 0 || ry <= 0) rx = ry = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        ASSERT_EQ(region->Contains(x, y), CentreInRoundRect(l, t, r, b, rx, ry, x, y))
            << l << "," << t << "," << r << "," << b << " " << w << "x" << h << " pixel " << x << "," << y;
  }
}

TEST(Regions, RoundRectPixelsByHand) {
  struct TCase {
    int W, H;
    std::vector<std::string> Rows;
  };
  const TCase cases[] = {
      {10, 6, {"..######..", ".########.", "##########", "##########", ".########.", "..######.."}},
      {4, 4, {".########.", "##########", "##########", "##########", "##########", ".########."}},
      {0, 0, {"##########", "##########", "##########", "##########", "##########", "##########"}},
  };
  for (const TCase& c : cases) {
    const HRGN h = CreateRoundRectRgn(0, 0, 10, 6, c.W, c.H);
    ASSERT_NE(h, 0u);
    for (int y = -1; y <= 6; ++y) {
      std::string row;
      for (int x = -1; x <= 10; ++x) row += PtInRegion(h, x, y) ? '#' : '.';
      const std::string expect = y < 0 || y >= 6 ? std::string(12, '.') : "." + c.Rows[y] + ".";
      EXPECT_EQ(row, expect) << c.W << "x" << c.H << " row " << y;
    }
    EXPECT_TRUE(DeleteObject(h));
  }
}

TEST(Regions, HandleCallsReportKindsAndBoxes) {
  const HRGN a = CreateRectRgn(10, 10, 0, 0);  // corners ordered
  const HRGN b = CreateRectRgnIndirect(Rect(5, 5, 15, 15));
  const HRGN d = CreateRectRgn(0, 0, 0, 0);
  TRect box;
  EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
  EXPECT_EQ(box.Left, 0);
  EXPECT_EQ(box.Right, 10);
  EXPECT_EQ(GetRgnBox(d, &box), NULLREGION);
  EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(GetRgnBox(d, &box), COMPLEXREGION);
  EXPECT_EQ(box.Right, 15);
  EXPECT_EQ(box.Bottom, 15);
  EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(d, 5, 5));
  EXPECT_FALSE(PtInRegion(d, 10, 9));
  EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
  EXPECT_EQ(CombineRgn(d, b, 0, RGN_COPY), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(d, b));
  EXPECT_FALSE(EqualRgn(d, a));
  EXPECT_EQ(OffsetRgn(d, -5, -5), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(d, CreateRectRgn(0, 0, 10, 10)));
  EXPECT_EQ(CombineRgn(d, a, b, 9), RGN_ERROR);
  for (HRGN h : {a, b, d}) EXPECT_TRUE(DeleteObject(h));
}

TEST(Regions, StaleAndForeignHandlesFail) {
  const HRGN a = CreateRectRgn(0, 0, 4, 4);
  const HRGN b = CreateRectRgn(0, 0, 4, 4);
  ASSERT_TRUE(DeleteObject(a));
  EXPECT_FALSE(DeleteObject(a));
  const HRGN fakes[] = {a, 0, 12345, (b & ~(uint64_t{0xFF} << 56)) | (uint64_t{3} << 56), ~uint64_t{0}};
  TRect box;
  for (HRGN h : fakes) {
    EXPECT_FALSE(PtInRegion(h, 1, 1));
    EXPECT_EQ(GetRgnBox(h, &box), RGN_ERROR);
    EXPECT_EQ(OffsetRgn(h, 1, 1), RGN_ERROR);
    EXPECT_EQ(CombineRgn(h, b, b, RGN_OR), RGN_ERROR);
    EXPECT_EQ(CombineRgn(b, h, b, RGN_OR), RGN_ERROR);
    EXPECT_EQ(CombineRgn(b, b, h, RGN_AND), RGN_ERROR);
    EXPECT_FALSE(EqualRgn(h, h));
  }
  EXPECT_TRUE(PtInRegion(b, 1, 1));  // untouched by the failures
  EXPECT_TRUE(DeleteObject(b));
}

TEST(Regions, HugeCoordinatesAreClampedAndOffsetsBounded) {
  const HRGN h = CreateRectRgn(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  TRect box;
  ASSERT_EQ(GetRgnBox(h, &box), SIMPLEREGION);
  EXPECT_EQ(box.Left, -kRegionCoordLimit);
  EXPECT_EQ(box.Bottom, kRegionCoordLimit);
  EXPECT_EQ(OffsetRgn(h, 1, 0), RGN_ERROR);
  EXPECT_EQ(OffsetRgn(h, INT32_MIN, INT32_MIN), RGN_ERROR);
  EXPECT_EQ(GetRgnBox(h, &box), SIMPLEREGION);
  EXPECT_EQ(box.Left, -kRegionCoordLimit);
  // A huge polygon with straight sides costs one band however tall it is.
  const TPoint square[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}};
  const HRGN p = CreatePolygonRgn(square, 4, WINDING);
  ASSERT_NE(p, 0u);
  EXPECT_TRUE(EqualRgn(p, h));
  const HRGN r = CreateRoundRectRgn(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0);
  EXPECT_TRUE(EqualRgn(r, h));
  for (HRGN x : {h, p, r}) EXPECT_TRUE(DeleteObject(x));
}

TEST(Regions, BandBudgetRefusesGrowth) {
  // A slanted triangle has a band per row: over the budget it is refused.
  const int32_t tall = static_cast<int32_t>(kMaxRegionBands) + 10;
  const TPoint wedge[] = {{0, 0}, {tall, tall}, {0, tall}};
  EXPECT_EQ(CreatePolygonRgn(wedge, 3, ALTERNATE), 0u);
  const TPoint small[] = {{0, 0}, {40000, 40000}, {0, 40000}};
  const HRGN a = CreatePolygonRgn(small, 3, ALTERNATE);
  ASSERT_NE(a, 0u);
  const HRGN b = CreatePolygonRgn(small, 3, ALTERNATE);
  ASSERT_EQ(OffsetRgn(b, 0, 30000), COMPLEXREGION);
  const HRGN d = CreateRectRgn(1, 2, 3, 4);
  EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), RGN_ERROR);
  EXPECT_TRUE(EqualRgn(d, CreateRectRgn(1, 2, 3, 4)));  // left as it was
  // A huge round rectangle has a band per corner row: refused too.
  EXPECT_EQ(CreateRoundRectRgn(0, 0, 1 << 26, 1 << 26, 1 << 25, 1 << 25), 0u);
  for (HRGN x : {a, b, d}) EXPECT_TRUE(DeleteObject(x));
}

}  // namespace regions_test
