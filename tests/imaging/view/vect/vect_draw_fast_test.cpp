// Fast drawing while the primary button is held (on the test clock), the
// drawn pen width, the drawing events, and the handles of a polyline's
// points.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/testing/driver.h"
#include "platform/ui/timers.h"
#include "tests/imaging/view/vect/vect_draw_fixture.h"

namespace vect_draw_fast_test {

namespace {

TIMVItemRecord ShadowedBox() {
  TIMVItemRecord r = TVectDrawBench::Solid(vikBox, 5, 5, 15, 15, clBlue, clBlue);
  r.Shadow = std::make_unique<TIMVSoftShadow>();
  r.Shadow->Enabled = 1;
  r.Shadow->OffsetX = r.Shadow->OffsetY = 5;
  return r;
}

// Held button: the paint switches fast drawing on and the shadow is gone;
// the timer finds the button still held and changes nothing; once released,
// the next tick ends fast drawing and repaints with the shadow.
TEST(VectDrawFast, ShadowsOffWhileTheButtonIsHeld) {
  TVectDrawBench b(40, 30);
  b.Add(ShadowedBox());
  b.Repaint();
  ASSERT_NE(b.At(18, 18), clWhite);
  Driver d(b.session);
  d.mouseDown(*b.view, 35, 25);
  b.Repaint();
  EXPECT_TRUE(b.view->FastDrawing);
  EXPECT_TRUE(b.view->FastDrawTimer->Enabled());
  EXPECT_EQ(b.At(10, 10), clBlue);
  EXPECT_EQ(b.At(18, 18), clWhite);
  b.session.clock().Advance(120);
  EXPECT_TRUE(b.view->FastDrawing);
  d.mouseUp(*b.view, 35, 25);
  EXPECT_EQ(b.At(18, 18), clWhite);  // nothing before the tick
  b.session.clock().Advance(50);
  EXPECT_FALSE(b.view->FastDrawing);
  EXPECT_FALSE(b.view->FastDrawTimer->Enabled());
  EXPECT_NE(b.At(18, 18), clWhite);
}

// The paint drops the saved screen under the measure hint.
TEST(VectDrawFast, PaintDropsTheSavedHintBackground) {
  TVectDrawBench b(40, 30);
  b.view->HintBackground->SetSize(20, 10);
  b.Repaint();
  EXPECT_EQ(b.view->HintBackground->Width(), 1);
}

// The drawn pen width with zoomed widths: never below 1 pixel, rounded up.
TEST(VectDrawFast, DrawnPenWidth) {
  TVectDrawBench b;
  struct Case {
    int32_t pen;
    double zoom;
    bool zoomWidths;
    int32_t drawn;
  };
  const Case cases[] = {
      {1, 0.10, true, 1}, {1, 0.99, true, 1}, {1, 1.0, true, 1}, {1, 2.5, true, 3},
      {3, 0.5, true, 2},  {4, 0.25, true, 1}, {3, 2.5, false, 3}, {1, 0.1, false, 1},
  };
  for (const Case& c : cases) {
    b.view->SetZoomObjectsWidth(c.zoomWidths);
    TIMVItemRecord r = Rec(vikLine, 0, 0, 9, 9);
    r.PenWidth = c.pen;
    EXPECT_EQ(b.view->ScaledPenWidth(r, c.zoom, c.zoom), c.drawn) << c.pen << " at " << c.zoom;
  }
  // The smaller of the two zooms decides.
  TIMVItemRecord r = Rec(vikLine, 0, 0, 9, 9);
  b.view->SetZoomObjectsWidth(true);
  EXPECT_EQ(b.view->ScaledPenWidth(r, 2.5, 0.5), 1);
}

// A handler that sets handled draws the object itself: the kind is not
// drawn, the after-event sees the flag, and the box still counts as drawn.
TEST(VectDrawFast, HandledEventSkipsTheKind) {
  TVectDrawBench b(40, 30);
  const ObjectHandle h = b.Add(TVectDrawBench::Solid(vikBox, 4, 4, 20, 20, clBlue, clBlue));
  b.Add(TVectDrawBench::Solid(vikBox, 24, 4, 34, 20, clRed, clRed));
  bool afterSawHandled = false;
  TRect seenBox{};
  b.view->OnBeforeDrawObject = [&](TObject*, ObjectHandle o, TBitmap&, const TRect& box, bool, bool& handled) {
    if (o == h) handled = true, seenBox = box;
  };
  b.view->OnAfterDrawObject = [&](TObject*, ObjectHandle o, TBitmap&, const TRect&, bool, bool& handled) {
    if (o == h) afterSawHandled = handled;
  };
  b.Repaint();
  EXPECT_EQ(b.At(10, 10), clWhite);
  EXPECT_EQ(b.At(30, 10), clRed);
  EXPECT_TRUE(afterSawHandled);
  EXPECT_EQ((std::array<int32_t, 4>{seenBox.Left, seenBox.Top, seenBox.Right, seenBox.Bottom}),
            (std::array<int32_t, 4>{4, 4, 20, 20}));
  const TRect& drawn = b.view->GetRecord(h)->DrawnBounds;
  EXPECT_EQ((std::array<int32_t, 4>{drawn.Left, drawn.Top, drawn.Right, drawn.Bottom}),
            (std::array<int32_t, 4>{4, 4, 20, 20}));
}

// Red handles on the points of the one selected polyline while its points
// are being edited; none with a second object selected or another kind.
TEST(VectDrawFast, PolylineHandlesOnlyForOneSelectedPolyline) {
  TVectDrawBench b(60, 40);
  TIMVItemRecord poly = Rec(vikPolyline, 10, 10, 40, 30);
  poly.PenColor = clWhite;
  poly.PolyPoints = {{0, 0}, {30, 0}, {30, 20}};
  poly.PolyFrame = {0, 0, 30, 20};
  const ObjectHandle hp = b.Add(poly);
  TIMVItemRecord box = Rec(vikBox, 50, 2, 55, 6);
  box.PenColor = clWhite;
  const ObjectHandle hb = b.Add(box);
  TIMVInteractions edit;
  edit.insert(viEditPolylinePoints);
  b.view->SetVectInteract(edit);
  b.view->GripSize = 0;  // keeps the grips off the points
  struct Case {
    const char* name;
    std::vector<ObjectHandle> selected;
    bool handles;
  };
  const std::vector<Case> cases = {
      {"the polyline", {hp}, true}, {"polyline and box", {hp, hb}, false}, {"the box", {hb}, false}, {"nothing", {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    b.view->DeselectAll();
    for (ObjectHandle h : c.selected) b.view->SelectObject(h);
    b.Repaint();
    for (TPoint p : {TPoint{10, 10}, TPoint{40, 10}, TPoint{40, 30}}) {
      // The handle's ring is black, its inside red.
      EXPECT_EQ(b.At(p.X, p.Y) == clRed, c.handles) << p.X << "," << p.Y;
    }
  }
  b.view->SelectObject(hp);
  b.view->SetVectInteract(TIMVInteractions{});
  b.Repaint();
  EXPECT_NE(b.At(10, 10), clRed);
}

}  // namespace

}  // namespace vect_draw_fast_test
