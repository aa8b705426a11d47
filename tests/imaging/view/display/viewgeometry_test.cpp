// The display control's geometry driven as a user and a program would: the
// origin limit, the screen/image conversions, zoom requests, automatic
// fitting, every scroll-bar code, the wheel, the re-layout when bars appear
// and the zoomed-side cap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/display/imagingview.h"
#include "imaging/view/display/imviewhelpers.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"
#include "platform/ui/scrollbars.h"

namespace viewgeometry_test {

namespace {

// Counts the layouts and how deep they nest.
class CountingView : public TImagingView {
 public:
  void Update() override {
    ++calls;
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    if (depth > 1) ++nested;
    TImagingView::Update();
    --depth;
  }
  void ResetCounts() { calls = depth = maxDepth = nested = 0; }
  int calls = 0, depth = 0, maxDepth = 0, nested = 0;
};

struct Geometry : ::testing::Test {
  Session session;
  Driver driver{session};
  TForm& form = session.hostForm(800, 600);
  std::unique_ptr<CountingView> view = std::make_unique<CountingView>();
  std::vector<int32_t> changes;

  // A view of w x h (client 4 less: the client edge) on the form, showing a
  // fresh image of iw x ih.
  void Show(int32_t w, int32_t h, int32_t iw, int32_t ih) {
    view->SetBounds(0, 0, w, h);
    view->SetParent(&form);
    session.pump();
    SetImage(iw, ih);
    view->OnViewChange = [this](TObject*, int32_t change) { changes.push_back(change); };
  }
  void SetImage(int32_t iw, int32_t ih) {
    ASSERT_TRUE(view->IMBitmap->AllocateImage(iw, ih, im24RGB));
    // The layer code takes the image area from the base layer; said here
    // as well so that the layout sees the new size whichever runs first.
    view->ImageWidth = iw;
    view->ImageHeight = ih;
    view->Update();
    session.pump();
  }
  std::pair<int32_t, int32_t> MaxOrigin() {
    int32_t x = -1, y = -1;
    view->GetMaxViewXY(x, y);
    return {x, y};
  }
};

std::pair<int32_t, int32_t> Pair(TPoint p) { return {p.X, p.Y}; }

// ---- Origin limit ----

TEST_F(Geometry, MaxOriginLetsTheLastZoomedPixelShowWhole) {
  struct Case {
    TScrollStyle bars;
    int32_t size;  // control side; the client is 50 either way
    int32_t expected;
  };
  // With bars the image gets one more zoomed column: Trunc(11 x 10) - 50;
  // without bars the plain Trunc(10 x 10) - 50.
  for (const Case c : {Case{ssBoth, 71, 60}, Case{ssNone, 54, 50}}) {
    SCOPED_TRACE(c.bars);
    view = std::make_unique<CountingView>();
    view->SetScrollBars(c.bars);
    Show(c.size, c.size, 10, 10);
    view->SetZoom(1000);
    session.pump();
    ASSERT_EQ(view->GetClientAreaWidth(), 50);
    ASSERT_EQ(view->GetClientAreaHeight(), 50);
    EXPECT_EQ(MaxOrigin(), std::make_pair(c.expected, c.expected));
    view->SetScrollPosition(1000, 1000);
    EXPECT_EQ(view->ViewX, c.expected);
    EXPECT_EQ(view->ViewY, c.expected);
  }
}

TEST_F(Geometry, ImageSmallerThanTheClientCannotScroll) {
  Show(200, 200, 100, 60);
  EXPECT_EQ(MaxOrigin(), std::make_pair(0, 0));
  EXPECT_FALSE(view->HasScrollRange());
  view->SetScrollPosition(30, 30);
  EXPECT_EQ(view->ViewX, 0);
  EXPECT_TRUE(changes.empty());
  // Centred: the image area starts half the free space in.
  EXPECT_EQ(view->ImageOffsetX, (196 - 100) / 2);
  EXPECT_EQ(view->ImageOffsetY, (196 - 60) / 2);
}

// ---- Conversions ----

// Every image column (row) that the view shows comes back from its screen
// position, at enlarging and reducing zooms, unscrolled and scrolled; the
// screen position is the first screen column showing it.
TEST_F(Geometry, ScreenImageRoundTripForEveryShownColumn) {
  Show(240, 180, 1000, 700);
  for (const double zoom : {37.0, 100.0, 150.0, 250.0, 1000.0}) {
    for (const bool scrolled : {false, true}) {
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << (scrolled ? " scrolled" : ""));
      view->SetZoom(zoom);
      view->SetScrollPosition(0, 0);
      if (scrolled) view->SetScrollPosition(123, 77);
      if (scrolled) {
        ASSERT_GT(view->ViewX, 0);
      }
      const int32_t ox = view->ImageOffsetX, oy = view->ImageOffsetY;
      int32_t previous = -1;
      for (int32_t x = ox; x < ox + view->ShownWidth; ++x) {
        const int32_t i = view->ScreenToImageX(x);
        ASSERT_GE(i, previous) << "x " << x;
        const int32_t s = view->ImageToScreenX(i);
        ASSERT_EQ(view->ScreenToImageX(s), i) << "x " << x;
        if (i != previous) {
          ASSERT_EQ(s, x) << "first column of image column " << i;
        }
        // Enlarging shows every column; reducing skips some but never goes back.
        if (zoom >= 100 && previous >= 0) {
          ASSERT_LE(i - previous, 1);
        }
        previous = i;
      }
      previous = -1;
      for (int32_t y = oy; y < oy + view->ShownHeight; ++y) {
        const int32_t i = view->ScreenToImageY(y);
        ASSERT_EQ(view->ScreenToImageY(view->ImageToScreenY(i)), i) << "y " << y;
        if (i != previous) {
          ASSERT_EQ(view->ImageToScreenY(i), y);
        }
        previous = i;
      }
    }
  }
}

TEST_F(Geometry, ScrollingMovesTheTablesWithoutRebuildingThem) {
  Show(240, 180, 1000, 700);
  view->SetZoom(250);
  const TIMZoomMaps& maps = *view->ZoomMaps;
  const int32_t* screen = maps.ScreenToImageX.data();
  const int32_t before = view->ScreenToImageX(view->ImageOffsetX);
  view->SetScrollPosition(500, 300);
  EXPECT_EQ(maps.ScreenToImageX.data(), screen);
  EXPECT_EQ(maps.BuiltForZoomX, 250);
  EXPECT_EQ(view->ScreenToImageX(0), 500 * 100 / 250);
  EXPECT_NE(view->ScreenToImageX(0), before);
  EXPECT_EQ(changes, std::vector<int32_t>({1, 0}));
}

// ---- Zoom requests ----

TEST_F(Geometry, ZoomRequestsThatChangeNothingFireNothing) {
  Show(200, 200, 400, 300);
  for (const double z : {0.0, -5.0, 100.0, std::numeric_limits<double>::quiet_NaN()}) {
    view->SetZoom(z);
    view->SetZoomX(z);
    view->SetZoomY(z);
  }
  EXPECT_EQ(view->ZoomX, 100);
  EXPECT_EQ(view->ZoomY, 100);
  EXPECT_TRUE(changes.empty());
  view->SetZoom(200);
  EXPECT_EQ(changes, std::vector<int32_t>({1}));
  EXPECT_EQ(view->ZoomedWidth, 800);
}

// Zooming keeps the image point at the client centre in place while the
// old zoom could scroll there.
TEST_F(Geometry, ZoomKeepsTheCentreWhereItCan) {
  Show(204, 204, 1000, 1000);  // client 179 with both bars
  view->SetScrollPosition(300, 300);
  const int32_t cx = view->GetClientAreaWidth() / 2;
  const int32_t before = view->ScreenToImageX(cx);
  view->SetZoom(200);
  EXPECT_NEAR(view->ScreenToImageX(cx), before, 1);
}

TEST_F(Geometry, ZoomAtKeepsThePointUnderTheMouse) {
  Show(204, 204, 1000, 1000);
  view->SetScrollPosition(300, 300);
  const int32_t i = view->ScreenToImageX(40), j = view->ScreenToImageY(90);
  changes.clear();
  view->ZoomAt(40, 90, 400, false);
  EXPECT_EQ(view->ZoomX, 400);
  EXPECT_NEAR(view->ScreenToImageX(40), i, 1);
  EXPECT_NEAR(view->ScreenToImageY(90), j, 1);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), 1);
}

// ---- Fitting ----

TEST_F(Geometry, AutomaticFitting) {
  struct Case {
    bool fit, shrink, stretch;
    int32_t w, h;
    double expected;
  };
  // The control is 200 x 200 with a 2-pixel edge: the fit zoom is
  // (200 - 4) / (side / 100) of the deciding side.
  const Case cases[] = {
      {true, false, false, 400, 200, 49},   {true, false, false, 50, 50, 392},
      {false, true, false, 400, 200, 49},   {false, true, false, 50, 50, 100},
      {false, false, true, 400, 200, 100},  {false, false, true, 50, 50, 392},
      {true, false, false, 1, 1, 100},      {true, true, true, 1, 1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fit << c.shrink << c.stretch << " " << c.w << "x" << c.h);
    view = std::make_unique<CountingView>();
    view->AutoFit = c.fit;
    view->AutoShrink = c.shrink;
    view->AutoStretch = c.stretch;
    Show(200, 200, c.w, c.h);
    EXPECT_DOUBLE_EQ(view->ZoomX, c.expected);
    EXPECT_DOUBLE_EQ(view->ZoomY, c.expected);
    if (c.expected != 100 || c.w < 200) {
      EXPECT_FALSE(view->ScrollBar(false).Shown);
      EXPECT_FALSE(view->ScrollBar(true).Shown);
    }
  }
}

TEST_F(Geometry, FitZoomsOfAnEmptyImageAreHundred) {
  Show(200, 200, 40, 40);
  view->ImageWidth = 0;
  EXPECT_EQ(view->GetOptimalZoom(), 100);
  view->ImageWidth = 40;
  view->ImageHeight = 0;
  EXPECT_EQ(view->GetOptimalZoom(), 100);
  EXPECT_EQ(view->ChooseAutoZoom(0, 10, 100, 100, true, true), 100);
  EXPECT_EQ(view->ChooseAutoZoom(10, 10, 0, 100, true, true), 100);
}

TEST_F(Geometry, ZoomToFitHidesTheBarsAndFits) {
  Show(204, 204, 1000, 400);
  ASSERT_TRUE(view->ScrollBar(false).Shown);
  view->ZoomToFit();
  session.pump();
  EXPECT_DOUBLE_EQ(view->ZoomX, (204 - 4) / 10.0);
  EXPECT_FALSE(view->ScrollBar(false).Shown);
  EXPECT_FALSE(view->ScrollBar(true).Shown);
}

TEST_F(Geometry, FrameMarginsByBackgroundAndBorder) {
  Show(200, 200, 40, 40);
  struct Case {
    TIMBackgroundStyle style;
    TPoint expected;
  };
  for (const Case c : {Case{imbsCropped, {2, 2}}, Case{imbsCropShadow, {5, 5}}, Case{imbsSoftShadow, {9, 9}},
                       Case{imbsSolid, {2, 2}}}) {
    view->SetBackgroundStyle(c.style);
    EXPECT_EQ(Pair(view->GetFrameMargins(true, true)), Pair(c.expected)) << int(c.style);
  }
  // Without the frame flag: half the difference of outer and client size.
  view->SetScrollBars(ssNone);
  EXPECT_EQ(Pair(view->GetFrameMargins(false, false)), std::make_pair(2, 2));
  view->SetCtl3D(false);
  EXPECT_EQ(Pair(view->GetFrameMargins(true, true)), std::make_pair(1, 1));
  view->SetBorderStyle(bsNone);
  EXPECT_EQ(Pair(view->GetFrameMargins(true, true)), std::make_pair(0, 0));
  EXPECT_DOUBLE_EQ(view->GetOptimalZoom(), 500);
}

// A selection box of 100 x 50 at (100, 100) in a 200 x 200 control: the
// zoom that shows its longer fit side, the box centred in the client.
TEST_F(Geometry, ZoomSelectionFitsTheBox) {
  Show(200, 200, 1000, 1000);
  for (const bool same : {true, false}) {
    SCOPED_TRACE(same);
    view->SetZoom(100);
    view->SelectionBase = imsbBitmap;
    view->SelectRect(100, 100, 200, 150, 0);  // pixels 100..199 x 100..149
    ASSERT_TRUE(view->Selected);
    double asked = 0;
    view->OnZoomIn = [&](TObject*, double& z) { asked = z; };
    view->ZoomSelection(same, true);
    EXPECT_FALSE(view->Selected);
    EXPECT_DOUBLE_EQ(asked, 200);
    EXPECT_DOUBLE_EQ(view->ZoomX, same ? 200 : 200);
    EXPECT_DOUBLE_EQ(view->ZoomY, same ? 200 : 400);
    const int32_t cw = view->GetClientAreaWidth(), ch = view->GetClientAreaHeight();
    EXPECT_EQ(view->ViewX, 200 - (cw - 200) / 2);
    EXPECT_EQ(view->ViewY, int32_t(100 * view->ZoomY / 100) - (ch - int32_t(50 * view->ZoomY / 100)) / 2);
  }
  // A box of one column, or one left of the image, is no zoom request.
  view->SetZoom(100);
  view->SelectRect(5, 0, 6, 50, 0);
  ASSERT_TRUE(view->Selected);
  view->ZoomSelection(true, false);
  EXPECT_EQ(view->ZoomX, 100);
  // During a rectangle drag the box is the polygon's, which may start left
  // of the image.
  view->SelectRect(0, 0, 50, 50, 0);
  view->RectDragging = true;
  view->SelectionPolygon().X1 = -1;
  view->ZoomSelection(true, false);
  view->RectDragging = false;
  EXPECT_EQ(view->ZoomX, 100);
}

// ---- Scroll bars ----

TEST_F(Geometry, EveryScrollCode) {
  struct Case {
    int32_t code, thumb;
    bool tracking;
    int32_t lineStep, pageStep;
    int32_t expected;  // from the origin 100
  };
  // A 1000 x 1000 image at 100 in a 179 x 179 client: the origin runs to
  // 1001 - 179 = 822 and one bar unit is 1001 / 65536 zoomed pixels.
  const Case cases[] = {
      {SB_LINEUP, 0, true, -1, -1, 99},
      {SB_LINEDOWN, 0, true, -1, -1, 101},
      {SB_LINEDOWN, 0, true, 3, -1, 103},
      {SB_PAGEUP, 0, true, -1, -1, 0},
      {SB_PAGEDOWN, 0, true, -1, -1, 279},
      {SB_PAGEDOWN, 0, true, -1, 2, 102},
      {SB_TOP, 0, true, -1, -1, 0},
      {SB_BOTTOM, 0, true, -1, -1, 822},
      // Near(32768 x 1001 / 65536) = Near(500.5): the tie goes to the even 500.
      {SB_THUMBPOSITION, 32768, true, -1, -1, 500},
      {SB_THUMBPOSITION, 32768, false, -1, -1, 500},
      {SB_THUMBTRACK, 32768, true, -1, -1, 500},
      {SB_THUMBTRACK, 32768, false, -1, -1, 100},
      {SB_THUMBPOSITION, 65535, true, -1, -1, 822},
      {SB_ENDSCROLL, 0, true, -1, -1, 100},
      {9, 0, true, -1, -1, 100},
      {0x7FFF, 0, true, -1, -1, 100},
  };
  Show(200, 200, 1000, 1000);
  ASSERT_EQ(view->GetClientAreaHeight(), 179);
  for (const bool vertical : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (vertical ? "vertical " : "horizontal ") << "code " << c.code << " thumb "
                                      << c.thumb << " tracking " << c.tracking);
      TIMScrollBarParams& p = vertical ? *view->VScrollBarParams : *view->HScrollBarParams;
      p.Tracking = c.tracking;
      p.LineStep = c.lineStep;
      p.PageStep = c.pageStep;
      view->SetScrollPosition(100, 100);
      driver.scroll(*view, vertical ? SB_VERT : SB_HORZ, c.code, c.thumb);
      EXPECT_EQ(vertical ? view->ViewY : view->ViewX, c.expected);
      EXPECT_EQ(vertical ? view->ViewX : view->ViewY, 100);
      // The thumb follows the origin.
      const double unit = vertical ? view->VScrollUnit : view->HScrollUnit;
      EXPECT_EQ(GetScrollPos(view->Handle(), vertical ? SB_VERT : SB_HORZ),
                static_cast<int32_t>(std::trunc(c.expected / unit)));
      p.Tracking = true;
      p.LineStep = p.PageStep = -1;
    }
  }
}

TEST_F(Geometry, LineStepFollowsTheZoom) {
  Show(200, 200, 1000, 1000);
  view->SetZoom(250);
  view->SetScrollPosition(100, 100);
  driver.scroll(*view, SB_VERT, SB_LINEDOWN);
  EXPECT_EQ(view->ViewY, 102);
  view->VScrollBarParams->LineStep = 5;
  driver.scroll(*view, SB_VERT, SB_LINEUP);
  EXPECT_EQ(view->ViewY, 92);
}

TEST_F(Geometry, BarsRunOverTheWholeRangeWithAPageOfTheClient) {
  Show(200, 200, 1000, 1000);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(view->Handle(), SB_VERT, info));
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 65535);
  EXPECT_EQ(info.nPage, static_cast<uint32_t>(std::trunc(179 / (1001 / 65536.0))));
  // A zoomed image far beyond 16 bits still fits the same range.
  view->SetZoom(100000);
  ASSERT_TRUE(GetScrollInfo(view->Handle(), SB_HORZ, info));
  EXPECT_EQ(info.nMax, 65535);
  driver.scroll(*view, SB_HORZ, SB_THUMBPOSITION, 65535);
  int32_t maxX = 0, maxY = 0;
  view->GetMaxViewXY(maxX, maxY);
  EXPECT_EQ(view->ViewX, maxX);
}

// ---- The wheel ----

TEST_F(Geometry, WheelZoomsAndScrolls) {
  Show(200, 200, 1000, 1000);  // client 179 x 179 with both bars
  view->SetFocus();
  TIMMouseWheelParams& w = *view->MouseWheelParams;
  // Toward the user zooms in by 8 percent of the zoom, away zooms out.
  driver.wheel(*view, 50, 50, -1);
  EXPECT_DOUBLE_EQ(view->ZoomX, 108);
  view->SetZoom(100);
  driver.wheel(*view, 50, 50, 1);
  EXPECT_DOUBLE_EQ(view->ZoomX, 92);
  view->SetZoom(200);
  driver.wheel(*view, 50, 50, -1);
  EXPECT_DOUBLE_EQ(view->ZoomX, 216);
  w.WheelVariation = 0;  // the amount itself
  driver.wheel(*view, 50, 50, -1);
  EXPECT_DOUBLE_EQ(view->ZoomX, 224);
  w.InvertDirection = true;
  driver.wheel(*view, 50, 50, -1);
  EXPECT_DOUBLE_EQ(view->ZoomX, 216);
  w.InvertDirection = false;
  // A step below 0 is ignored.
  view->SetZoom(5);
  driver.wheel(*view, 50, 50, 1);
  EXPECT_DOUBLE_EQ(view->ZoomX, 5);
  view->OnZoomIn = [](TObject*, double& z) { z = 333; };
  driver.wheel(*view, 50, 50, -1);
  EXPECT_DOUBLE_EQ(view->ZoomX, 333);
  view->OnZoomIn = nullptr;

  // Scroll mode: 8 percent of the client (Near(14.32) = 14), down toward
  // the user; Ctrl scrolls across.
  view->SetZoom(100);
  w.WheelAction = 1;
  w.WheelVariation = 1;
  view->SetScrollPosition(100, 100);
  driver.wheel(*view, 50, 50, -1);
  EXPECT_EQ(view->ViewY, 114);
  // One message is one step, however far the wheel turned.
  driver.wheel(*view, 50, 50, 3);
  EXPECT_EQ(view->ViewY, 100);
  InputKey(VK_CONTROL, true);
  driver.wheel(*view, 50, 50, -1);
  InputKey(VK_CONTROL, false);
  EXPECT_EQ(view->ViewX, 114);
  EXPECT_EQ(view->ViewY, 100);
  w.WheelVariation = 0;  // WheelAmount x max(Trunc(zoom / 100), 1)
  view->SetZoom(300);
  view->SetScrollPosition(100, 100);
  driver.wheel(*view, 50, 50, -1);
  EXPECT_EQ(view->ViewY, 124);
  w.InvertDirection = true;
  driver.wheel(*view, 50, 50, -1);
  EXPECT_EQ(view->ViewY, 100);
}

TEST_F(Geometry, WheelDoesNothingWithAutoFitOrNoAction) {
  Show(200, 200, 1000, 1000);
  view->SetFocus();
  view->MouseWheelParams->WheelAction = 0;
  driver.wheel(*view, 50, 50, -1);
  EXPECT_EQ(view->ZoomX, 100);
  view->MouseWheelParams->WheelAction = 2;
  view->AutoFit = true;
  view->Update();
  const double fitted = view->ZoomX;
  changes.clear();
  driver.wheel(*view, 50, 50, -1);
  driver.wheel(*view, 50, 50, 1);
  EXPECT_EQ(view->ZoomX, fitted);
  EXPECT_TRUE(changes.empty());
}

// ---- Layout ----

TEST_F(Geometry, BarsAppearingLayOutOnceMore) {
  Show(200, 200, 100, 100);
  EXPECT_FALSE(view->ScrollBar(false).Shown);
  view->ResetCounts();
  SetImage(1000, 1000);
  EXPECT_EQ(view->nested, 1);
  EXPECT_EQ(view->maxDepth, 2);
  EXPECT_TRUE(view->ScrollBar(false).Shown);
  EXPECT_TRUE(view->ScrollBar(true).Shown);
  EXPECT_EQ(view->ShownWidth, 179);
  // Nothing changes the client: no second run.
  view->ResetCounts();
  view->Update();
  EXPECT_EQ(view->calls, 1);
  // Bars disappearing: once more again.
  view->ResetCounts();
  SetImage(50, 50);
  EXPECT_EQ(view->nested, 1);
  EXPECT_FALSE(view->ScrollBar(false).Shown);
  EXPECT_EQ(view->ImageOffsetX, (196 - 50) / 2);
}

TEST_F(Geometry, OnlyTheAllowedBarsShow) {
  view->SetScrollBars(ssVertical);
  Show(200, 200, 1000, 1000);
  EXPECT_FALSE(view->ScrollBar(false).Shown);
  EXPECT_TRUE(view->ScrollBar(true).Shown);
  view->SetScrollBars(ssNone);
  EXPECT_FALSE(view->ScrollBar(true).Shown);
  view->ScrollBarsAlwaysVisible = true;
  view->SetScrollBars(ssBoth);
  SetImage(10, 10);
  EXPECT_TRUE(view->ScrollBar(false).Shown);
  EXPECT_EQ(view->ScrollBar(false).DisabledArrows, static_cast<uint32_t>(ESB_DISABLE_BOTH));
}

TEST_F(Geometry, FlatBarsKeepTheRangeAndTheLayout) {
  Show(200, 200, 1000, 1000);
  ASSERT_TRUE(view->ScrollBar(true).Shown);
  view->SetFlatScrollBars(true);
  EXPECT_TRUE(view->FlatScrollBars);
  EXPECT_TRUE(view->ScrollBar(true).Shown);
  EXPECT_TRUE(view->VScrollBarShown);
  EXPECT_EQ(view->ScrollBar(true).Max, 65535);
  EXPECT_EQ(view->ScrollBar(false).Max, 65535);
  view->SetFlatScrollBars(false);
  EXPECT_FALSE(view->FlatScrollBars);
  // The flags follow the bars: a smaller image hides both.
  SetImage(20, 20);
  EXPECT_FALSE(view->ScrollBar(true).Shown);
  EXPECT_FALSE(view->ScrollBar(false).Shown);
}

TEST_F(Geometry, AViewWithoutParentDoesNoLayout) {
  TImagingView lone;
  EXPECT_EQ(lone.GetClientAreaWidth(), 50);
  EXPECT_EQ(lone.GetClientAreaHeight(), 50);
  lone.Update();
  lone.SetScrollBars(ssNone);
  lone.SetFlatScrollBars(true);
  lone.VScrollAction(SB_BOTTOM, 0);
  lone.SetZoom(300);
  EXPECT_EQ(lone.ZoomX, 300);
  EXPECT_EQ(lone.ViewY, 0);
  lone.OffscreenPaint = true;
  EXPECT_EQ(lone.GetClientAreaWidth(), lone.Width());
}

// ---- The zoomed-side cap ----

TEST_F(Geometry, ZoomIsCappedAtTheZoomedSideLimit) {
  Show(200, 200, 6000, 4000);
  const double cap = kMaxZoomedSide * 100.0 / 6000;
  for (const double z : {1e7, 1e12, std::numeric_limits<double>::infinity()}) {
    view->SetZoom(z);
    EXPECT_DOUBLE_EQ(view->ZoomX, cap);
    EXPECT_DOUBLE_EQ(view->ZoomY, cap);
    EXPECT_LE(view->ZoomedWidth, kMaxZoomedSide);
    EXPECT_LE(view->ZoomedHeight, kMaxZoomedSide);
  }
  // Already at the cap: a higher request is no change.
  EXPECT_EQ(changes, std::vector<int32_t>({1}));
  view->SetFocus();
  driver.wheel(*view, 50, 50, -1);
  view->SetZoomX(1e9);
  EXPECT_EQ(changes, std::vector<int32_t>({1}));
  // The tables stay within a few times the cap.
  ASSERT_TRUE(view->ZoomMaps);
  EXPECT_LE(view->ZoomMaps->ScreenToImageX.size(), static_cast<size_t>(3 * kMaxZoomedSide));
  EXPECT_LE(view->ZoomMaps->ImageToScreenX.size(), static_cast<size_t>(3 * 6000 + 3));
  // The far corner converts without overflow.
  driver.scroll(*view, SB_HORZ, SB_BOTTOM);
  driver.scroll(*view, SB_VERT, SB_BOTTOM);
  EXPECT_EQ(view->ScreenToImageX(view->GetClientAreaWidth() - 1), 5999);
  EXPECT_EQ(view->ScreenToImageY(view->GetClientAreaHeight() - 1), 3999);
  EXPECT_LE(view->ImageToScreenX(5999), view->GetClientAreaWidth());
}

TEST_F(Geometry, ABiggerImageLowersACappedZoom) {
  Show(204, 204, 1, 1);
  view->SetZoom(1e300);
  EXPECT_DOUBLE_EQ(view->ZoomX, kMaxZoomedSide * 100.0);
  EXPECT_EQ(view->ZoomedWidth, kMaxZoomedSide);
  changes.clear();
  SetImage(5000, 100);
  EXPECT_DOUBLE_EQ(view->ZoomX, kMaxZoomedSide * 100.0 / 5000);
  EXPECT_LE(view->ZoomedWidth, kMaxZoomedSide);
  EXPECT_DOUBLE_EQ(view->ZoomY, view->ZoomX);
  EXPECT_EQ(view->ZoomedHeight, 83886);  // Near(100 x 838.8608)
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.front(), 1);
}

}  // namespace

}  // namespace viewgeometry_test
