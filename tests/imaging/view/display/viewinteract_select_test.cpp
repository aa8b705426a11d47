// Selection gestures made with the mouse: rectangles with their events,
// clicks, moves and grips, a fixed-size click, polygons by clicks ended by
// a double click, a mode change closing an open polygon, the lasso, the
// magic wand, and scrolling while a drag leaves the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "imaging/model/mask/immask.h"
#include "tests/imaging/view/display/viewinteract_fixture.h"

namespace viewinteract_select_test {

namespace {

using MI = TIMMouseInteract;

// A 400 x 300 image filling the client at zoom 100: client and bitmap
// coordinates agree.
struct SelectView : InteractView {
  int before = 0, changing = 0, changed = 0;
  std::vector<TIMSelectionBase> basesSeen;

  void SetUp() override {
    Show(404, 304, 400, 300);
    ASSERT_EQ(view->ImageOffsetX, 0);
    ASSERT_EQ(view->ImageOffsetY, 0);
    view->SelectionBase = imsbBitmap;  // the user's choice; handlers work in client coordinates
    view->OnBeforeSelectionChange = [this](TObject*) {
      ++before;
      basesSeen.push_back(view->SelectionBase);
    };
    view->OnSelectionChanging = [this](TObject*) {
      ++changing;
      basesSeen.push_back(view->SelectionBase);
    };
    view->OnSelectionChange = [this](TObject*) {
      ++changed;
      basesSeen.push_back(view->SelectionBase);
    };
  }
  bool In(int32_t x, int32_t y) { return view->SelectionMask->IsPointSelected(x, y); }
};

TEST_F(SelectView, ARectangleDragSelectsAndEveryEventSeesTheUsersSelectionBase) {
  view->SetMouseInteract(MI{miSelect});
  Drag(20, 30, 120, 90);
  EXPECT_TRUE(view->Selected);
  EXPECT_EQ(R(TRect{view->SelX1(), view->SelY1(), view->SelX2(), view->SelY2()}), R(TRect{20, 30, 119, 89}));
  EXPECT_EQ(before, 1);
  EXPECT_GE(changing, 4);
  EXPECT_EQ(changed, 1);
  for (TIMSelectionBase b : basesSeen) EXPECT_EQ(b, imsbBitmap);
  EXPECT_EQ(view->SelectionBase, imsbBitmap);
  EXPECT_FALSE(view->RectDragging);
  // A click without movement outside drops it.
  driver.click(*view, 300, 200);
  EXPECT_FALSE(view->Selected);
  EXPECT_EQ(changed, 2);
}

TEST_F(SelectView, DraggingInsideMovesTheSelectionAndAGripResizesIt) {
  view->SetMouseInteract(MI{miSelect});
  Drag(20, 30, 120, 90);
  driver.hover(*view, 60, 60);
  EXPECT_EQ(view->ShownCursor, 1790);
  Drag(60, 60, 90, 70);
  EXPECT_EQ(R(TRect{view->SelX1(), view->SelY1(), view->SelX2(), view->SelY2()}), R(TRect{50, 40, 149, 99}));
  EXPECT_TRUE(In(140, 95));
  EXPECT_FALSE(In(30, 35));
  // The bottom-right grip.
  driver.hover(*view, 150, 100);
  EXPECT_EQ(view->ShownCursor, 1786);
  Drag(150, 100, 200, 150);
  EXPECT_NEAR(view->SelX2(), 200, 1);
  EXPECT_NEAR(view->SelY2(), 150, 1);
  EXPECT_TRUE(In(190, 140));
}

// The press itself places a fixed-size rectangle; releasing without moving
// keeps it.
TEST_F(SelectView, AClickPlacesAFixedSizeRectangle) {
  view->SetMouseInteract(MI{miSelect});
  view->SetSelectionAspectRatio(0);
  driver.click(*view, 200, 150);
  ASSERT_TRUE(view->Selected);
  EXPECT_EQ(view->SelX2() - view->SelX1() + 1, 100);
  EXPECT_EQ(view->SelY2() - view->SelY1() + 1, 100);
  EXPECT_TRUE(In(200, 150));
}

TEST_F(SelectView, APolygonByClicksEndsWithADoubleClickAndShiftKeepsTheMask) {
  for (bool shift : {false, true}) {
    SCOPED_TRACE(shift);
    view->SetMouseInteract(MI{});
    view->SelectionBase = imsbBitmap;
    view->SelectRect(250, 200, 300, 250, 0);
    ASSERT_TRUE(In(270, 220));
    view->SetMouseInteract(MI{miSelectPolygon});
    view->SetFocus();
    if (shift) driver.keyDown(VK_SHIFT);
    driver.click(*view, 20, 20);
    driver.click(*view, 120, 20);
    driver.click(*view, 120, 90);
    EXPECT_TRUE(view->PolygonDrawing);
    session.clock().Advance(1000);
    driver.doubleClick(*view, 20, 90);
    if (shift) driver.keyUp(VK_SHIFT);
    EXPECT_FALSE(view->PolygonDrawing);
    EXPECT_TRUE(view->Selected);
    EXPECT_TRUE(In(60, 50));
    EXPECT_FALSE(In(200, 150));
    EXPECT_EQ(In(270, 220), shift);
  }
}

TEST_F(SelectView, AltHoldsPolygonEdgesToRightAnglesAndDiagonals) {
  view->SetMouseInteract(MI{miSelectPolygon});
  view->ForceSquareSelection = true;
  driver.click(*view, 100, 100);
  driver.click(*view, 200, 110);  // nearly horizontal
  driver.click(*view, 210, 200);  // nearly vertical
  driver.click(*view, 150, 150);  // diagonal: 60 against 50
  const std::vector<TPoint>& p = view->SelectionPolygon().Points;
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(P(p[1]), P(TPoint{200, 100}));
  EXPECT_EQ(P(p[2]), P(TPoint{200, 200}));
  EXPECT_EQ(P(p[3]), P(TPoint{150, 150}));
}

TEST_F(SelectView, ChangingTheModeClosesAnOpenPolygon) {
  view->SetMouseInteract(MI{miSelectPolygon});
  for (TPoint p : {TPoint{20, 20}, TPoint{150, 20}, TPoint{150, 120}, TPoint{90, 120}}) driver.click(*view, p.X, p.Y);
  ASSERT_TRUE(view->PolygonDrawing);
  view->SetMouseInteract(MI{miSelect});
  EXPECT_FALSE(view->PolygonDrawing);
  EXPECT_EQ(view->SelectionPolygon().Points.size(), 3u);
  EXPECT_TRUE(In(140, 30));
  EXPECT_FALSE(In(30, 110));
}

TEST_F(SelectView, ALassoFollowsTheDraggedMouse) {
  view->SetMouseInteract(MI{miSelectLasso});
  driver.mouseDown(*view, 20, 20);
  for (TPoint p : {TPoint{120, 20}, TPoint{120, 90}, TPoint{20, 90}}) driver.mouseMove(*view, p.X, p.Y);
  EXPECT_TRUE(view->LassoDrawing);
  driver.mouseUp(*view, 20, 90);
  EXPECT_FALSE(view->LassoDrawing);
  EXPECT_FALSE(view->PolygonDrawing);
  EXPECT_TRUE(view->Selected);
  EXPECT_TRUE(In(60, 50));
  EXPECT_FALSE(In(200, 150));
  EXPECT_EQ(changed, 1);
  // A click without movement deselects.
  driver.click(*view, 300, 250);
  EXPECT_FALSE(view->Selected);
}

TEST_F(SelectView, TheMagicWandSelectsTheClickedColourUnderTheHourglass) {
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 200; x < 400; ++x) view->IMBitmap->SetPixel24(x, y, TIMRGB{0, 0, 255});
  view->SetMouseInteract(MI{miSelectMagicWand});
  std::vector<TCursor> shownWhilePainting;
  view->OnPaint = [&](TObject*) { shownWhilePainting.push_back(view->ShownCursor); };
  driver.click(*view, 300, 100);
  EXPECT_NE(std::find(shownWhilePainting.begin(), shownWhilePainting.end(), crHourGlass), shownWhilePainting.end());
  EXPECT_EQ(view->ShownCursor, 1785);
  EXPECT_TRUE(In(300, 100));
  EXPECT_TRUE(In(390, 290));
  EXPECT_FALSE(In(100, 100));
  EXPECT_EQ(changed, 1);
}

// A lasso dragged out of a large image scrolls it, a bounded number of
// passes per mouse move, until the origin reaches its limit.
TEST_F(SelectView, ALassoLeavingTheImageScrollsItUpToTheLimit) {
  view->IMBitmap->AllocateImage(4000, 300, im24RGB);
  view->ImageWidth = 4000;
  view->Update();
  Repaint();
  int32_t maxX = 0, maxY = 0;
  view->GetMaxViewXY(maxX, maxY);
  view->SetMouseInteract(MI{miSelectLasso});
  driver.mouseDown(*view, 100, 100);
  // Two pixels right of the image: 2 x 256 columns per move.
  driver.mouseMove(*view, view->ClientWidth() + 1, 110);
  const int32_t first = view->ViewX;
  EXPECT_GT(first, 0);
  EXPECT_LT(first, maxX);
  for (int i = 0; i < 10 && view->ViewX < maxX; ++i) driver.mouseMove(*view, view->ClientWidth() + 1 + (i % 2), 120 + 10 * i);
  EXPECT_EQ(view->ViewX, maxX);
  driver.mouseUp(*view, view->ClientWidth() + 1, 250);
  EXPECT_TRUE(view->Selected);
}

}  // namespace

}  // namespace viewinteract_select_test
