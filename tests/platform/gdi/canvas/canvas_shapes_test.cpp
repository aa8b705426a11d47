// Rectangles, ellipses, rounded rectangles, arcs and polygons against the
// region converter's pixel sets, wide and inside-frame pens, hatching.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/gdi/canvas/blit.h"
#include "platform/gdi/canvas/gdiobjects.h"
#include "platform/gdi/canvas/gdiregions.h"
#include "tests/platform/gdi/canvas/canvas_test_support.h"

namespace canvas_shapes_test {

namespace {
constexpr int32_t kSide = 40;

// The region painted red on white, the way the shape should come out.
std::vector<TColor> RegionPixels(HRGN rgn) {
  std::vector<TColor> out;
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) out.push_back(PtInRegion(rgn, x, y) ? clRed : clWhite);
  DeleteObject(rgn);
  return out;
}

TCanvas& RedOnRed(TBitmap& b) {
  TCanvas& c = b.Canvas();
  c.Pen.Color = clRed;
  c.Brush.Color = clRed;
  return c;
}

TEST(Shapes, FillsEqualTheirRegionsPixelSets) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int32_t> coord(-4, kSide + 4), radius(0, 30);
  for (int k = 0; k < 200; ++k) {
    const int32_t x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    if (x1 == x2 || y1 == y2) continue;
    {
      auto b = WhiteBitmap(kSide, kSide);
      RedOnRed(*b).Ellipse(x1, y1, x2, y2);
      ASSERT_EQ(AllPixels(*b), RegionPixels(CreateRoundRectRgn(x1, y1, x2, y2, x2 - x1, y2 - y1)))
          << "ellipse " << x1 << "," << y1 << "," << x2 << "," << y2;
    }
    {
      const int32_t rx = radius(rng), ry = radius(rng);
      auto b = WhiteBitmap(kSide, kSide);
      RedOnRed(*b).RoundRect(x1, y1, x2, y2, rx, ry);
      ASSERT_EQ(AllPixels(*b), RegionPixels(CreateRoundRectRgn(x1, y1, x2, y2, rx, ry)))
          << "round rect " << x1 << "," << y1 << "," << x2 << "," << y2 << " " << rx << "x" << ry;
    }
    {
      auto b = WhiteBitmap(kSide, kSide);
      RedOnRed(*b).Rectangle(x1, y1, x2, y2);
      ASSERT_EQ(AllPixels(*b), RegionPixels(CreateRectRgn(x1, y1, x2, y2)));
    }
    for (int mode : {ALTERNATE, WINDING}) {
      std::vector<TPoint> pts;
      for (int i = 0; i < 6; ++i) pts.push_back(TPoint{coord(rng), coord(rng)});
      auto b = WhiteBitmap(kSide, kSide);
      TCanvas& c = RedOnRed(*b);
      c.Pen.Style = psClear;
      EXPECT_EQ(SetPolyFillMode(c.Handle(), mode), ALTERNATE);
      c.Polygon(pts);
      ASSERT_EQ(AllPixels(*b), RegionPixels(CreatePolygonRgn(pts.data(), 6, mode))) << "polygon mode " << mode;
    }
  }
}

TEST(Shapes, OnePixelPenIsTheBorderOfTheSet) {
  // Pen pixels have a 4-neighbour outside the set, brush pixels none.
  for (const TRect& r : {Rect(2, 3, 30, 20), Rect(5, 5, 9, 30), Rect(0, 0, 40, 40), Rect(10, 10, 12, 11)}) {
    auto b = WhiteBitmap(kSide, kSide);
    TCanvas& c = b->Canvas();
    c.Pen.Color = clRed;
    c.Brush.Color = clBlue;
    c.Ellipse(r);
    const HRGN rgn = CreateRoundRectRgn(r.Left, r.Top, r.Right, r.Bottom, r.Width(), r.Height());
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide; ++x) {
        const bool edge = !PtInRegion(rgn, x - 1, y) || !PtInRegion(rgn, x + 1, y) || !PtInRegion(rgn, x, y - 1) ||
                          !PtInRegion(rgn, x, y + 1);
        const TColor want = !PtInRegion(rgn, x, y) ? clWhite : edge ? clRed : clBlue;
        ASSERT_EQ(b->GetPixelColor(x, y), want) << x << "," << y;
      }
    DeleteObject(rgn);
  }
}

TEST(Shapes, WideAndInsideFramePens) {
  struct TCase {
    TPenStyle Style;
    bool Ellipse;
    TRect PenBox;  // box of the pen's pixels
  };
  const TCase cases[] = {
      {psInsideFrame, false, Rect(5, 5, 25, 20)}, {psInsideFrame, true, Rect(5, 5, 25, 20)},
      {psSolid, false, Rect(4, 4, 26, 21)},       {psSolid, true, Rect(4, 4, 26, 21)},
  };
  for (const TCase& t : cases) {
    auto b = WhiteBitmap(kSide, kSide);
    TCanvas& c = b->Canvas();
    c.Pen.Color = clRed;
    c.Pen.Width = 3;
    c.Pen.Style = t.Style;
    c.Brush.Color = clBlue;
    if (t.Ellipse) c.Ellipse(5, 5, 25, 20);
    else c.Rectangle(5, 5, 25, 20);
    TRect box = Rect(kSide, kSide, 0, 0);
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide; ++x)
        if (b->GetPixelColor(x, y) == clRed)
          box = Rect(std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                     std::max(box.Bottom, y + 1));
    EXPECT_EQ(box.Left, t.PenBox.Left) << int(t.Style) << t.Ellipse;
    EXPECT_EQ(box.Top, t.PenBox.Top);
    EXPECT_EQ(box.Right, t.PenBox.Right);
    EXPECT_EQ(box.Bottom, t.PenBox.Bottom);
    // Three pixels of pen across the middle of each side, then the brush.
    const int32_t midX = 15;
    const int32_t top = t.PenBox.Top;
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(b->GetPixelColor(midX, top + k), clRed);
    EXPECT_EQ(b->GetPixelColor(midX, top + 3), clBlue);
  }
  // A rectangle's wide pen rounds its outer corners (the round joins).
  auto b = WhiteBitmap(kSide, kSide);
  b->Canvas().Pen.Width = 5;
  b->Canvas().Rectangle(10, 10, 30, 30);
  EXPECT_EQ(b->GetPixelColor(8, 8), clWhite);
  EXPECT_EQ(b->GetPixelColor(8, 20), clBlack);
  EXPECT_EQ(b->GetPixelColor(20, 8), clBlack);
}

TEST(Shapes, ArcRunsCounterClockwiseFromStartRayToEndRay) {
  auto full = WhiteBitmap(kSide, kSide);
  full->Canvas().Brush.Style = bsClear;
  full->Canvas().Ellipse(0, 0, 21, 21);
  // Right ray to top ray: the upper right quarter; then the rest.
  auto quarter = WhiteBitmap(kSide, kSide);
  quarter->Canvas().Arc(0, 0, 21, 21, 21, 10, 10, 0);
  int painted = 0;
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x)
      if (quarter->GetPixelColor(x, y) == clBlack) {
        ++painted;
        EXPECT_GE(x, 10);
        EXPECT_LE(y, 10);
        EXPECT_EQ(full->GetPixelColor(x, y), clBlack);
      }
  EXPECT_GT(painted, 10);
  quarter->Canvas().Arc(0, 0, 21, 21, 10, 0, 21, 10);
  EXPECT_EQ(AllPixels(*quarter), AllPixels(*full));
  // Equal rays give the whole outline; the arc leaves the inside alone.
  auto whole = WhiteBitmap(kSide, kSide);
  whole->Canvas().Brush.Color = clBlue;
  whole->Canvas().Arc(0, 0, 21, 21, 30, 30, 30, 30);
  EXPECT_EQ(AllPixels(*whole), AllPixels(*full));
}

TEST(Shapes, HatchIsAnchoredAtDeviceOriginOnATransparentBackground) {
  for (const TPoint origin : {TPoint{0, 0}, TPoint{3, 5}, TPoint{7, 1}}) {
    auto b = WhiteBitmap(kSide, kSide);
    TCanvas& c = b->Canvas();
    c.Brush.Style = bsCross;
    c.Brush.Color = clGreen;
    c.Pen.Style = psClear;
    c.Rectangle(origin.X, origin.Y, origin.X + 20, origin.Y + 17);
    c.Ellipse(origin.X + 20, origin.Y, origin.X + 36, origin.Y + 30);
    for (int32_t y = origin.Y; y < origin.Y + 17; ++y)
      for (int32_t x = origin.X; x < origin.X + 20; ++x)
        ASSERT_EQ(b->GetPixelColor(x, y), (x % 8 == 0 || y % 8 == 0) ? clGreen : clWhite) << x << "," << y;
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = origin.X + 20; x < kSide; ++x)
        if (b->GetPixelColor(x, y) == clGreen) {
          ASSERT_TRUE(x % 8 == 0 || y % 8 == 0) << x << "," << y;
        }
  }
}
}  // namespace

namespace {
TEST(Shapes, FillRectAndFrameRectCoverLeftTopInclusiveRightBottomExclusive) {
  auto b = WhiteBitmap(7, 6);
  TCanvas& c = b->Canvas();
  c.Brush.Color = clRed;
  c.FrameRect(Rect(1, 1, 6, 5));
  c.Brush.Color = clBlue;
  c.FillRect(Rect(2, 2, 5, 4));
  const char* expected =
      "......."
      ".RRRRR."
      ".RBBBR."
      ".RBBBR."
      ".RRRRR."
      ".......";
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 7; ++x) {
      const char e = expected[y * 7 + x];
      EXPECT_EQ(b->GetPixelColor(x, y), e == 'R' ? clRed : e == 'B' ? clBlue : clWhite) << x << "," << y;
    }
}
}  // namespace

}  // namespace canvas_shapes_test
