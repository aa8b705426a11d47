// The objects reach the window: the overridden layer drawing draws them into
// the back buffer before it is copied, in drawing order, with the grips of
// the selected ones on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/imaging/view/vect_draw_fixture.h"

namespace {

TEST(VectDrawPaint, BoxesLandInTheBackBufferInDrawingOrder) {
  TVectDrawBench b;
  b.Add(TVectDrawBench::Solid(vikBox, 2, 2, 12, 12, clBlue, clBlue));
  b.Add(TVectDrawBench::Solid(vikBox, 8, 8, 20, 20, clRed, clRed));
  b.Repaint();
  EXPECT_EQ(b.At(5, 5), clBlue);
  EXPECT_EQ(b.At(10, 10), clRed);  // the later object lies on top
  EXPECT_EQ(b.At(15, 15), clRed);
  EXPECT_EQ(b.At(30, 25), clWhite);
  EXPECT_EQ(b.At(1, 1), clWhite);
}

}  // namespace

namespace {

// Every kind reaches the drawing, and the shapes drawn here change pixels
// inside their box; the events see each object once per paint.
TEST(VectDrawPaint, EveryKindIsDrawn) {
  struct Case {
    uint8_t kind;
    TPoint probe;  // a pixel the kind's own drawing covers
  };
  const Case cases[] = {
      {vikLine, {10, 10}},  {vikBox, {10, 10}},    {vikEllipse, {10, 10}}, {vikArc, {12, 4}},
      {vikBitmap, {4, 4}},  {vikPolyline, {4, 4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.kind));
    TVectDrawBench b(40, 30);
    TIMVItemRecord r = TVectDrawBench::Solid(k.kind, 4, 4, 20, 16, clBlue, clBlue);
    if (k.kind == vikLine) r.Y2 = 16, r.X2 = 16;
    if (k.kind == vikPolyline) {
      r.PolyPoints = {{0, 0}, {10, 0}, {10, 10}};
      r.PolyFrame = {0, 0, 10, 10};
    }
    if (k.kind == vikArc) r.ArcEnd = 3.14159;  // the upper half, from the right end to the left one
    b.Add(r);
    b.Repaint();
    EXPECT_EQ(b.At(k.probe.X, k.probe.Y), clBlue);
    int32_t outside = 0;
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x)
        // The flat interface's arc spans one pixel more than its box.
        if ((x < 3 || x > 22 || y < 3 || y > 18) && b.At(x, y) != clWhite) ++outside;
    EXPECT_EQ(outside, 0);
  }
  TVectDrawBench b(60, 40);
  std::vector<int32_t> seen;
  b.view->OnAfterDrawObject = [&](TObject*, ObjectHandle h, TBitmap&, const TRect&, bool, bool&) {
    seen.push_back(h);
  };
  for (uint8_t k = vikLine; k <= vikPlugin; ++k) b.Add(TVectDrawBench::Solid(k, 2, 2, 30, 20, clBlue, clBlue));
  b.Repaint();
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen.size(), size_t{vikPlugin});
}

// Grips: eight on a box (corners and edge middles), two on a line, none on
// an object that cannot be selected, none while nothing is selected.
TEST(VectDrawPaint, GripsOfTheSelectedObjects) {
  TVectDrawBench b(80, 60);
  TIMVItemRecord box = Rec(vikBox, 10, 10, 50, 40);
  TIMVItemRecord line = Rec(vikLine, 60, 50, 70, 10);
  line.PenColor = clWhite;  // the line itself leaves the white picture alone
  box.PenColor = clWhite;
  const ObjectHandle hb = b.Add(box);
  const ObjectHandle hl = b.Add(line);
  b.Repaint();
  const TPoint boxGrips[] = {{10, 10}, {50, 40}, {50, 10}, {10, 40}, {10, 25}, {50, 25}, {30, 10}, {30, 40}};
  for (const TPoint& p : boxGrips) EXPECT_EQ(b.At(p.X, p.Y), clWhite);
  b.view->SelectObject(hb);
  b.view->SelectObject(hl);
  b.Repaint();
  for (const TPoint& p : boxGrips) EXPECT_NE(b.At(p.X, p.Y), clWhite) << p.X << "," << p.Y;
  EXPECT_NE(b.At(60, 50), clWhite);
  EXPECT_NE(b.At(70, 10), clWhite);
  // A line has no middle grips.
  EXPECT_EQ(b.At(60, 10), clWhite);
  EXPECT_EQ(b.At(65, 30), clWhite);
  EXPECT_EQ(b.At(30, 25), clWhite);  // the box's centre carries no grip
}

}  // namespace
