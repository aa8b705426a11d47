// Interaction modes of the display control: which modes combine, zoom
// clicks, scrolling by dragging and at the border, the adding cursors while
// Shift is held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/imaging/view/display/viewinteract_fixture.h"

namespace viewinteract_modes_test {

namespace {

using MI = TIMMouseInteract;

std::string Names(MI set) {
  static const char* kNames[] = {"Zoom", "Scroll", "Select", "Polygon", "Circle", "SelectZoom",
                                 "Wand", "Lasso",  "Move",   "Resize",  "Rotate"};
  std::string s;
  for (int i = 0; i < 16; ++i)
    if (set.bits() & (1u << i)) s += (s.empty() ? "" : ",") + (i < 11 ? std::string(kNames[i]) : std::to_string(i));
  return s;
}

TEST(ViewInteractModes, EachNewModeKeepsOnlyTheModesItCombinesWith) {
  struct Case {
    MI from, value, expected;
  };
  const MI bit12{uint16_t(1u << 12)};
  const Case cases[] = {
      {MI{}, MI{miZoom, miSelectPolygon}, MI{miSelectPolygon}},
      {MI{}, MI{miMoveLayers, miResizeLayers, miRotateLayers}, MI{miMoveLayers, miRotateLayers}},
      {MI{}, MI{miZoom, miScroll, miSelect}, MI{miZoom, miScroll}},
      {MI{miSelect}, MI{miSelect, miScroll, miZoom}, MI{miZoom, miScroll}},
      {MI{miZoom}, MI{miZoom, miSelect, miSelectCircle}, MI{miZoom, miSelect}},
      {MI{miSelect}, MI{miSelect, miZoom}, MI{miZoom, miSelect}},
      {MI{miZoom}, MI{miZoom, miSelectCircle, miSelectPolygon}, MI{miSelectPolygon}},
      {MI{}, MI{miSelectLasso, miSelectZoom}, MI{miSelectLasso}},
      {MI{miSelectLasso}, MI{miSelectLasso, miSelectZoom, miZoom}, MI{miZoom, miSelectZoom}},
      {MI{}, MI{miZoom, miSelectMagicWand}, MI{miZoom}},
      {MI{miZoom}, MI{miZoom, miSelectMagicWand}, MI{miSelectMagicWand}},
      {MI{}, MI{miMoveLayers, miResizeLayers}, MI{miMoveLayers, miResizeLayers}},
      {MI{}, MI{miMoveLayers, miZoom}, MI{miZoom}},
      {MI{miZoom}, MI{miMoveLayers, miZoom}, MI{miMoveLayers}},
      {MI{}, MI{miMoveLayers}, MI{miMoveLayers}},
      // Bits 11 to 15 stay whatever the rule.
      {MI{}, MI{uint16_t(MI{miZoom, miSelectPolygon}.bits() | bit12.bits())},
       MI{uint16_t(MI{miSelectPolygon}.bits() | bit12.bits())}},
      {MI{}, bit12, bit12},
      {MI{miSelect}, MI{}, MI{}},
  };
  for (const Case& c : cases) {
    Session session;
    TImagingView view;
    view.SetMouseInteract(c.from);
    ASSERT_EQ(Names(view.GetMouseInteract()), Names(c.from));
    view.SetMouseInteract(c.value);
    EXPECT_EQ(Names(view.GetMouseInteract()), Names(c.expected)) << Names(c.from) << " + " << Names(c.value);
  }
}

struct ZoomClicks : InteractView {
  void SetUp() override {
    Show(204, 154, 400, 300);
    view->SetMouseInteract(MI{miZoom});
  }
};

TEST_F(ZoomClicks, ALeftClickZoomsInKeepingTheClickedImagePointUnderTheMouse) {
  struct Case {
    double from, to;
    bool scrollable;  // before and after: the clicked point can stay where it was
  };
  for (const Case& c : {Case{60, 75, true}, Case{150, 250, true}, Case{100, 200, true}, Case{1, 2, false},
                        Case{33, 50, false}}) {
    SCOPED_TRACE(c.from);
    view->SetZoom(c.from);
    session.pump();
    // A point on the shown image: a click beside it does not zoom.
    const int32_t x = view->ImageOffsetX + view->ShownWidth / 3, y = view->ImageOffsetY + view->ShownHeight / 3;
    const int32_t ix = view->ScreenToImageX(x), iy = view->ScreenToImageY(y);
    driver.click(*view, x, y);
    EXPECT_EQ(view->ZoomX, c.to);
    EXPECT_EQ(view->ZoomY, c.to);
    if (!c.scrollable) continue;
    EXPECT_NEAR(view->ScreenToImageX(x), ix, 1);
    EXPECT_NEAR(view->ScreenToImageY(y), iy, 1);
  }
}

TEST_F(ZoomClicks, AClickBesideTheShownImageDoesNotZoom) {
  view->SetZoom(10);
  session.pump();
  ASSERT_GT(view->ImageOffsetX, 5);
  driver.click(*view, 2, 2);
  EXPECT_EQ(view->ZoomX, 10);
}

TEST_F(ZoomClicks, ARightClickZoomsOutAndTwoPercentIsTheFloor) {
  struct Case {
    double from, to;
  };
  for (const Case& c : {Case{150, 100}, Case{300, 200}, Case{200, 100}, Case{100, 75}, Case{5, 2}, Case{2, 2}}) {
    SCOPED_TRACE(c.from);
    view->SetZoom(c.from);
    session.pump();
    driver.click(*view, view->ImageOffsetX + view->ShownWidth / 2, view->ImageOffsetY + view->ShownHeight / 2, mbRight);
    EXPECT_EQ(view->ZoomX, c.to);
  }
}

TEST_F(ZoomClicks, TheZoomEventsMayChangeOrVetoTheNewZoom) {
  view->SetZoom(60);
  session.pump();
  std::vector<double> offered;
  view->OnZoomIn = [&](TObject*, double& z) {
    offered.push_back(z);
    z = 60;  // veto
  };
  const int32_t viewX = view->ViewX;
  driver.click(*view, 70, 50);
  EXPECT_EQ(offered, std::vector<double>{75});
  EXPECT_EQ(view->ZoomX, 60);
  EXPECT_EQ(view->ViewX, viewX);
  view->OnZoomOut = [&](TObject*, double& z) { z = 10; };
  driver.click(*view, 70, 50, mbRight);
  EXPECT_EQ(view->ZoomX, 10);
}

TEST_F(ZoomClicks, AMovedPressIsNoClick) {
  view->SetZoom(100);
  session.pump();
  driver.mouseDown(*view, 50, 50);
  driver.mouseMove(*view, 60, 50);
  driver.mouseUp(*view, 60, 50);
  EXPECT_EQ(view->ZoomX, 100);
}

TEST_F(InteractView, ARightClickWithOnlySelectDoesNothing) {
  Show(204, 154, 400, 300);
  view->SetMouseInteract(MI{miSelect});
  int events = 0;
  view->OnBeforeSelectionChange = [&](TObject*) { ++events; };
  view->OnSelectionChanging = [&](TObject*) { ++events; };
  view->OnSelectionChange = [&](TObject*) { ++events; };
  driver.mouseDown(*view, 20, 20, mbRight);
  driver.mouseMove(*view, 80, 70);
  driver.mouseUp(*view, 80, 70, mbRight);
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(view->Selected);
  EXPECT_EQ(view->ZoomX, 100);
}

TEST_F(InteractView, DraggingInScrollModeMovesTheOriginWithTheHandCursor) {
  Show(204, 154, 400, 300);
  view->SetMouseInteract(MI{miScroll});
  view->SetScrollPosition(50, 50);
  driver.mouseDown(*view, 100, 80);
  EXPECT_EQ(view->ShownCursor, 1782);
  driver.mouseMove(*view, 70, 60);
  EXPECT_EQ(view->ViewX, 80);
  EXPECT_EQ(view->ViewY, 70);
  view->MouseScrollRatio = 2.0;
  driver.mouseMove(*view, 90, 70);
  EXPECT_EQ(view->ViewX, 70);
  EXPECT_EQ(view->ViewY, 70);
  driver.mouseUp(*view, 90, 70);
  EXPECT_EQ(view->ShownCursor, 1785);
}

TEST_F(InteractView, ShiftShowsTheAddingCrossWhileHeld) {
  Show(204, 154, 400, 300);
  view->SetMouseInteract(MI{miSelect});
  view->SetFocus();
  driver.hover(*view, 40, 40);
  EXPECT_EQ(view->ShownCursor, 1785);
  driver.keyDown(VK_SHIFT);
  EXPECT_EQ(view->ShownCursor, 1791);
  driver.hover(*view, 45, 40);
  EXPECT_EQ(view->ShownCursor, 1791);
  driver.keyUp(VK_SHIFT);
  EXPECT_EQ(view->ShownCursor, 1785);
  // The other cross has its own adding variant; other cursors none.
  view->SetCursor(1793);
  driver.keyDown(VK_SHIFT);
  EXPECT_EQ(view->ShownCursor, 1794);
  driver.keyUp(VK_SHIFT);
  view->SetCursor(1780);
  driver.keyDown(VK_SHIFT);
  EXPECT_EQ(view->ShownCursor, 1780);
  driver.keyUp(VK_SHIFT);
  // Without multiple selections Shift changes nothing.
  view->SetCursor(1785);
  view->EnableMultiSelection = false;
  driver.keyDown(VK_SHIFT);
  EXPECT_EQ(view->ShownCursor, 1785);
  driver.keyUp(VK_SHIFT);
}

TEST_F(InteractView, SpecialKeysReachTheirEvent) {
  Show(204, 154, 40, 30);
  std::vector<uint16_t> keys;
  view->OnSpecialKey = [&](TObject*, uint16_t key, TShiftState, bool& handled) {
    keys.push_back(key);
    handled = true;
  };
  view->SetFocus();
  driver.key(VK_LEFT);
  EXPECT_EQ(keys, std::vector<uint16_t>{VK_LEFT});
}

// The mouse sits 10 pixels right of and 5 below the shown image: every pass
// scrolls by that much, at most kAutoScrollPasses passes per call.
TEST_F(InteractView, ScrollingAtTheBorderIsBoundedPerCallAndReachesTheLimitOverFurtherCalls) {
  Show(204, 154, 4000, 3000);
  int32_t maxX = 0, maxY = 0;
  view->GetMaxViewXY(maxX, maxY);
  ASSERT_GT(maxX, 10 * TImagingView::kAutoScrollPasses);
  int paints = 0;
  view->OnViewChange = [&](TObject*, int32_t) { ++paints; };
  view->DownPoint = TPoint{100, 100};
  view->LastMousePos = TPoint{100, 100};
  const TPoint outside = view->ClientToScreen(TPoint{view->ImageOffsetX + view->ShownWidth - 1 + 10,
                                                     view->ImageOffsetY + view->ShownHeight - 1 + 5});
  SetCursorPos(outside.X, outside.Y);
  EXPECT_TRUE(view->AutoScrollAtBorder());
  EXPECT_EQ(paints, TImagingView::kAutoScrollPasses);
  EXPECT_EQ(view->ViewX, 10 * TImagingView::kAutoScrollPasses);
  EXPECT_EQ(view->ViewY, 5 * TImagingView::kAutoScrollPasses);
  // The stored points follow the image.
  EXPECT_EQ(view->DownPoint.X, 100 - view->ViewX);
  EXPECT_EQ(view->LastMousePos.Y, 100 - view->ViewY);
  EXPECT_FALSE(view->AutoScrolling);
  for (int call = 0; call < 8 && view->AutoScrollAtBorder(); ++call) {
  }
  EXPECT_EQ(view->ViewX, maxX);
  EXPECT_EQ(view->ViewY, maxY);
  EXPECT_FALSE(view->AutoScrollAtBorder());
  // Inside the image nothing scrolls.
  const TPoint inside = view->ClientToScreen(TPoint{50, 50});
  SetCursorPos(inside.X, inside.Y);
  view->SetScrollPosition(100, 100);
  EXPECT_FALSE(view->AutoScrollAtBorder());
  EXPECT_EQ(view->ViewX, 100);
}

}  // namespace

}  // namespace viewinteract_modes_test
