// The objects reach the window: the overridden layer drawing draws them into
// the back buffer before it is copied, in drawing order, with the grips of
// the selected ones on top.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/gdi/canvas/gdiplusflat.h"
#include "platform/ui/extctrls.h"
#include "tests/imaging/view/vect/vect_draw_fixture.h"

namespace vect_draw_paint_test {

namespace {

// No paint lets an exception out of an object: a style byte no canvas
// knows (a program may set any) draws solid, and a brush or canvas the
// drawing interface fails to make draws nothing of that object while the
// others are drawn.
TEST(VectDrawPaint, AnObjectThatCannotBeDrawnLeavesTheOthersDrawn) {
  struct Case {
    const char* name;
    uint8_t style;  // the first box's brush style
    bool failing;   // the interface refuses what that style needs
    TGdipFailure failure;
    TColor inside;  // inside the first box afterwards
    TColor second;  // on the second box's left edge
  };
  // (Every canvas holds a solid brush from the start: where none can be
  // made, no object can be drawn.)
  const Case cases[] = {
      {"unknown brush style", 200, false, TGdipFailure::CreateHatchBrush, clRed, clBlue},
      {"hatch brush refused", bsCross, true, TGdipFailure::CreateHatchBrush, clWhite, clBlue},
      {"solid fill refused", bsSolid, true, TGdipFailure::CreateSolidFill, clWhite, clWhite},
      {"no canvas at all", bsSolid, true, TGdipFailure::CreateFromHDC, clWhite, clWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TVectDrawBench b;
    TIMVItemRecord first = TVectDrawBench::Solid(vikBox, 2, 2, 12, 12, clRed, clRed);
    first.BrushStyle = c.style;
    b.Add(first);
    b.Add(TVectDrawBench::Solid(vikBox, 20, 5, 30, 15, clBlue, clBlue));
    if (c.failing) SetGdipFailureForTesting(c.failure, true);
    b.view->DeselectAll();
    EXPECT_NO_THROW(b.Repaint());
    TBitmap rendered;
    rendered.SetPixelFormat(pf24bit);
    rendered.SetSize(40, 30);
    EXPECT_NO_THROW(b.view->DrawAllObjects(nullptr, true, kHandleTemplate, false, rendered));
    if (c.failing) SetGdipFailureForTesting(c.failure, false);
    EXPECT_EQ(b.At(7, 7), c.inside);
    EXPECT_EQ(b.At(20, 10), c.second) << "drawn after it";
    if (c.inside == clWhite && c.second == clBlue) {
      EXPECT_EQ(b.At(2, 7), clRed) << "the outline without the fill";
    }
    EXPECT_TRUE(b.session.exceptions().empty());
  }
}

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

// A grip picture replaces the drawn grips: centred on each grip point, and
// half its larger side becomes the grip size.
TEST(VectDrawPaint, GripPicture) {
  TVectDrawBench b(80, 60);
  TIMVItemRecord box = Rec(vikBox, 10, 10, 50, 40);
  box.PenColor = clWhite;
  b.view->SelectObject(b.Add(box));
  auto pic = std::make_unique<TBitmap>();
  pic->SetPixelFormat(pf24bit);
  pic->SetSize(5, 3);
  pic->Canvas().Brush.Color = clGreen;
  pic->Canvas().FillRect(Rect(0, 0, 5, 3));
  TPicture picture;
  picture.SetGraphic(std::move(pic));
  b.view->SetObjGripImage(picture);
  b.Repaint();
  EXPECT_EQ(b.view->GripSize, 2);
  // The grip at (10, 10): columns 8..12, rows 9..11.
  EXPECT_EQ(b.At(8, 9), clGreen);
  EXPECT_EQ(b.At(12, 11), clGreen);
  EXPECT_EQ(b.At(13, 10), clWhite);
  EXPECT_EQ(b.At(10, 12), clWhite);
  EXPECT_EQ(b.At(30, 39), clGreen);  // the grip at the bottom middle
}

// Only selectable objects get grips, and only while their box meets the
// shown picture.
TEST(VectDrawPaint, NoGripsForUnselectableOrHiddenObjects) {
  TVectDrawBench b(80, 60);
  b.view->IMBitmap->AllocateImage(40, 30, im24RGB);
  b.view->IMBitmap->FillWithValue(clWhite);
  b.view->SetBackground(clSilver);
  b.Repaint();  // the picture is centred: shown at (20, 15)-(60, 45)
  TIMVItemRecord outside = Rec(vikBox, 45, 35, 60, 50);
  outside.PenColor = clWhite;
  b.view->SelectObject(b.Add(outside));
  TIMVItemRecord fixed = Rec(vikBox, 5, 5, 15, 15);
  fixed.PenColor = clWhite;
  const ObjectHandle hf = b.Add(fixed);
  b.view->SelectObject(hf);
  b.view->GetRecord(hf)->Style &= static_cast<uint8_t>(~visSelectable);
  b.Repaint();
  for (int32_t y = 0; y < 60; y += 2)
    for (int32_t x = 0; x < 80; x += 2) {
      const TColor c = b.At(x, y);
      EXPECT_TRUE(c == clWhite || c == clSilver) << x << "," << y;
    }
}

// A memo with a picture shows the picture behind its text.
TEST(VectDrawPaint, MemoDrawsItsPictureFirst) {
  TVectDrawBench b(40, 30);
  TIMBitmap red;
  red.AllocateImage(3, 3, im24RGB);
  red.FillWithValue(clRed);
  TIMVItemRecord memo = Rec(vikMemo, 5, 5, 25, 20);
  memo.MemoHasBitmap = 1;
  const ObjectHandle h = b.Add(memo);
  b.view->SetObjectBitmap(h, &red);
  b.Repaint();
  EXPECT_EQ(b.At(15, 12), clRed);
  EXPECT_EQ(b.At(30, 12), clWhite);
}

// An angle has one grip on each of its three points and none elsewhere.
TEST(VectDrawPaint, AngleGripsOnItsPoints) {
  TVectDrawBench b(80, 60);
  TIMVItemRecord angle = Rec(vikAngle, 10, 10, 50, 50);
  angle.PenColor = clWhite;
  angle.AnglePoints[0] = {10, 50};
  angle.AnglePoints[1] = {30, 10};
  angle.AnglePoints[2] = {50, 50};
  b.view->SelectObject(b.Add(angle));
  b.Repaint();
  for (TPoint p : {TPoint{10, 50}, TPoint{30, 10}, TPoint{50, 50}}) EXPECT_NE(b.At(p.X, p.Y), clWhite);
  for (TPoint p : {TPoint{10, 10}, TPoint{50, 10}, TPoint{30, 30}, TPoint{30, 50}}) EXPECT_EQ(b.At(p.X, p.Y), clWhite);
}

// A plug-in object draws itself: it gets the destination, its client box,
// the zoom and whether the alpha plane is being drawn.
class TFillPlugin : public TIMVPluginObject {
 public:
  std::unique_ptr<TIMVPluginObject> Clone() override { return std::make_unique<TFillPlugin>(); }
  void Draw(TBitmap& Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, double ZoomX, double,
            bool DrawingAlpha) override {
    Calls().push_back({X1, Y1, X2, Y2, ZoomX, DrawingAlpha});
    Bitmap.Canvas().Brush.Color = DrawingAlpha ? PaletteRGB(255, 255, 255) : clGreen;
    Bitmap.Canvas().Brush.Style = bsSolid;
    Bitmap.Canvas().FillRect(Rect(X1, Y1, X2 + 1, Y2 + 1));
  }
  struct Call {
    int32_t x1, y1, x2, y2;
    double zoom;
    bool alpha;
  };
  static std::vector<Call>& Calls() {
    static std::vector<Call> calls;
    return calls;
  }
};

TEST(VectDrawPaint, PluginDrawsItself) {
  TVectDrawBench b(80, 60);
  TFillPlugin::Calls().clear();
  TIMVItemRecord r = Rec(vikPlugin, 5, 5, 14, 9);
  r.Plugin = std::make_unique<TFillPlugin>();
  b.Add(r);
  b.Repaint();
  ASSERT_EQ(TFillPlugin::Calls().size(), 1u);
  EXPECT_EQ(TFillPlugin::Calls()[0].x2, 14);
  EXPECT_FALSE(TFillPlugin::Calls()[0].alpha);
  EXPECT_EQ(b.At(14, 9), clGreen);
  EXPECT_EQ(b.At(15, 9), clWhite);
  // Through the work bitmap (a shadow) it draws twice, the second time into
  // the alpha plane.
  TFillPlugin::Calls().clear();
  b.view->GetRecord(0)->Shadow->Enabled = 1;
  b.Repaint();
  ASSERT_EQ(TFillPlugin::Calls().size(), 2u);
  EXPECT_TRUE(TFillPlugin::Calls()[1].alpha);
  EXPECT_EQ(b.At(10, 7), clGreen);
}

}  // namespace

}  // namespace vect_draw_paint_test
