// Drawing the selection on the manual clock: the ants march with the timer
// and the timer stops when nothing animates, the dash pattern of an outline
// record, the grips, the adaptive interval of a large mask outline, the
// countdowns, the rubber line and the single-pixel fast path.
#include <vector>

#include "imaging/view/display/imagingview_selection_util.h"
#include "tests/imaging/view/display/viewselect_fixture.h"

namespace viewselect_draw_test {

namespace {

// A view whose mask outline takes as long as a test says (the clock moves
// while it draws), and which counts its layouts.
class SlowEdgesView : public TImagingView {
 public:
  explicit SlowEdgesView(Session& s) : session_(s) {}
  void DrawSelectionEdges(TCanvas& Canvas) override {
    ++edgeDraws;
    TImagingView::DrawSelectionEdges(Canvas);
    session_.clock().Wait(drawMs);
  }
  void Update() override {
    ++updates;
    TImagingView::Update();
  }
  uint32_t drawMs = 0;
  int edgeDraws = 0;
  int updates = 0;

 private:
  Session& session_;
};

struct SelectionDraw : SelectionView {
  SlowEdgesView* slow = nullptr;
  SelectionDraw() {
    auto v = std::make_unique<SlowEdgesView>(session);
    slow = v.get();
    view = std::move(v);
  }
  TCanvas& canvas() { return view->GetCanvas(); }
  void Blank(TColor c) {
    canvas().Brush.Color = c;
    canvas().Brush.Style = bsSolid;
    canvas().FillRect(TRect{0, 0, canvas().Bitmap().Width(), canvas().Bitmap().Height()});
  }
  std::vector<TColor> Row(int32_t y, int32_t x0, int32_t x1) {
    std::vector<TColor> out;
    for (int32_t x = x0; x < x1; ++x) out.push_back(canvas().Pixels(x, y));
    return out;
  }
  std::vector<TColor> All() {
    std::vector<TColor> out;
    for (int32_t y = 0; y < canvas().Bitmap().Height(); ++y)
      for (int32_t x = 0; x < canvas().Bitmap().Width(); ++x) out.push_back(canvas().Pixels(x, y));
    return out;
  }
};

TEST_F(SelectionDraw, TicksMarchTheAntsAndTheTimerStopsWhenNothingAnimates) {
  Show(104, 104, 100, 100);
  MarkLayerDrawn();
  view->SelectRect(10, 10, 50, 40, 0);
  ASSERT_TRUE(view->SelectionTimer->Enabled());
  Blank(clGreen);
  view->DrawSelection(nullptr, false);
  const int32_t phase = view->SelectionPolygon().Phase, ants = view->AntsPhase;
  const std::vector<TColor> before = Row(10, 10, 50);
  session.clock().Advance(210);
  EXPECT_EQ(view->SelectionPolygon().Phase, (phase + 1) % 10);
  EXPECT_EQ(view->AntsPhase, ants + 1);
  EXPECT_NE(Row(10, 10, 50), before);  // the pattern moved along the top edge
  // The phase wraps from 9 to 0.
  view->SelectionPolygon().Phase = 9;
  session.clock().Advance(210);
  EXPECT_EQ(view->SelectionPolygon().Phase, 0);
  // During a drag the ants stand still.
  view->RectDragging = true;
  session.clock().Advance(210);
  EXPECT_EQ(view->SelectionPolygon().Phase, 0);
  view->RectDragging = false;
  // Without animation the timer goes off at the next drawing.
  TIMSelectionOptions o = view->GetSelectionOptions();
  o.erase(imsoAnimated);
  view->SetSelectionOptions(o);
  view->DrawSelection(nullptr, false);
  EXPECT_FALSE(view->SelectionTimer->Enabled());
  session.clock().Advance(1000);
  EXPECT_EQ(view->SelectionPolygon().Phase, 0);
  EXPECT_EQ(view->SelectionTimer->Interval(), 210u);  // the outline took no time
}

// The dash pattern of an outline record: 4 pixels of colour 1, 4 of colour
// 2, starting at the record's phase; a phase of 9 starts with colour 2.
TEST_F(SelectionDraw, DashPatternStartsAtThePhase) {
  Show(104, 104, 100, 100);
  const int32_t index = view->CreatePolygon(clRed, clBlue, false, false);
  auto& rec = *view->SelectionPolygons[size_t(index)];
  for (TPoint p : {TPoint{10, 10}, TPoint{40, 10}, TPoint{40, 30}}) rec.Points.push_back(p);
  std::vector<int32_t> ends;
  view->OnDrawPolygon = [&](TObject*, int32_t polygon, int32_t point, TCanvas&, int32_t, int32_t) {
    if (polygon == index) ends.push_back(point);
  };
  const TColor R = clRed, U = clBlue;
  struct Case {
    int32_t phase;
    std::vector<TColor> first;
  } cases[] = {
      {0, {R, R, R, R, U, U, U, U, R, R}},
      {2, {R, R, U, U, U, U, R, R, R, R}},
      {9, {U, R, R, R, R, U, U, U, U, R}},
  };
  for (const Case& c : cases) {
    Blank(clGreen);
    rec.Phase = c.phase;
    ends.clear();
    view->DrawSelection(nullptr, false);
    EXPECT_EQ(Row(10, 10, 20), c.first) << c.phase;
    EXPECT_EQ(ends, (std::vector<int32_t>{1, 2, 2}));  // two edges and the closing one
  }
  // A break closes the first polygon and starts the next.
  rec.Points.push_back(TPoint{SelectionBreak, SelectionBreak});
  for (TPoint p : {TPoint{60, 60}, TPoint{70, 60}, TPoint{70, 70}}) rec.Points.push_back(p);
  ends.clear();
  view->DrawSelection(nullptr, false);
  EXPECT_EQ(ends, (std::vector<int32_t>{1, 2, 2, 5, 6, 6}));
}

TEST_F(SelectionDraw, GripsAtCornersAndMidpoints) {
  Show(104, 104, 100, 100);
  view->SelectRect(20, 20, 60, 50, 0);
  Blank(clGreen);
  view->DrawSelection(nullptr, false);
  const TColor grip = view->SelectionGripBrushColor;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{18, 18}, {62, 18}, {62, 52}, {18, 52}, {40, 18}, {18, 35}})
    EXPECT_EQ(canvas().Pixels(x, y), grip) << x << "," << y;
  EXPECT_EQ(canvas().Pixels(30, 10), clGreen);
  // Without mid grips, or while the rectangle is dragged, fewer or none.
  view->SelectionMidGrips = false;
  Blank(clGreen);
  view->DrawSelection(nullptr, false);
  EXPECT_EQ(canvas().Pixels(18, 18), grip);
  EXPECT_EQ(canvas().Pixels(40, 18), clGreen);
  view->RectDragging = true;
  Blank(clGreen);
  view->DrawSelection(nullptr, false);
  view->RectDragging = false;
  EXPECT_EQ(canvas().Pixels(18, 18), clGreen);
}

// The interval follows the time the outline takes: five times it with the
// default factor -20, never below 210 ms.
TEST_F(SelectionDraw, IntervalAdaptsToTheOutlineTime) {
  Show(104, 104, 100, 100);
  MarkLayerDrawn();
  view->SelectRect(10, 10, 50, 40, 0);
  struct Case {
    int32_t factor;
    uint32_t ms;
    uint32_t interval;
  } cases[] = {{-20, 0, 210}, {-20, 40, 210}, {-20, 300, 1500}, {-100, 300, 300}, {-20, 43, 215}};
  for (const Case& c : cases) {
    view->AntsIntervalFactor = c.factor;
    slow->drawMs = c.ms;
    view->DrawSelection(nullptr, false);
    EXPECT_EQ(view->SelectionTimer->Interval(), c.interval) << c.factor << " " << c.ms;
  }
  // A factor that is not negative leaves the interval.
  view->AntsIntervalFactor = 5;
  slow->drawMs = 1000;
  view->DrawSelection(nullptr, false);
  EXPECT_EQ(view->SelectionTimer->Interval(), 215u);
}

TEST_F(SelectionDraw, CountdownsHoldTheOutlineAndRunTheDelayedFilter) {
  Show(104, 104, 100, 100);
  MarkLayerDrawn();
  view->SelectRect(10, 10, 50, 40, 0);
  TIMSelectionOptions o = view->GetSelectionOptions();
  o.erase(imsoAnimated);
  view->SetSelectionOptions(o);
  session.pump();  // the paints the selection asked for (each paint counts the countdowns down too)
  view->DelayDisplayCountdown = 2;
  view->DelayZoomCountdown = 3;
  slow->edgeDraws = 0;
  slow->updates = 0;
  view->DrawSelection(nullptr, false);
  EXPECT_EQ(slow->edgeDraws, 0);  // held while the display countdown runs
  EXPECT_TRUE(view->SelectionTimer->Enabled());
  EXPECT_EQ(view->DelayDisplayCountdown, 1);
  EXPECT_EQ(view->DelayZoomCountdown, 2);
  session.clock().Advance(210);
  EXPECT_EQ(view->DelayDisplayCountdown, 0);
  EXPECT_EQ(slow->updates, 0);
  session.clock().Advance(210);  // the delayed filter's countdown reaches 0
  EXPECT_EQ(view->DelayZoomCountdown, 0);
  EXPECT_EQ(slow->updates, 1);
  EXPECT_GE(slow->edgeDraws, 1);
  session.clock().Advance(210);
  EXPECT_FALSE(view->SelectionTimer->Enabled());
  // Without the display delay the outline is drawn at once.
  view->DelaySelectionDisplay = false;
  view->DelayDisplayCountdown = 2;
  slow->edgeDraws = 0;
  view->DrawSelection(nullptr, false);
  EXPECT_EQ(slow->edgeDraws, 1);
}

TEST_F(SelectionDraw, NothingIsDrawnWhileLockedOrSwitchedOff) {
  Show(104, 104, 100, 100);
  view->SelectRect(20, 20, 60, 50, 0);
  for (int c = 0; c < 3; ++c) {
    Blank(clGreen);
    if (c == 0) view->UpdateLockCount = 1;
    if (c == 1) view->EnableSelectionDrawing = false;
    if (c == 2) view->AutoScrolling = true;
    view->DrawSelection(nullptr, false);
    EXPECT_EQ(canvas().Pixels(18, 18), clGreen) << c;
    view->UpdateLockCount = 0;
    view->EnableSelectionDrawing = true;
    view->AutoScrolling = false;
  }
}

TEST_F(SelectionDraw, RubberLineDrawnTwiceRestoresTheSurface) {
  Show(104, 104, 100, 100);
  view->PolygonDrawing = true;
  view->AddSelectionPointNoPaint(10, 10);
  view->AddSelectionPointNoPaint(30, 12);
  view->LastMousePos = TPoint{70, 60};
  Blank(clGreen);
  const std::vector<TColor> before = All();
  view->DrawRubberLine();
  EXPECT_EQ(canvas().Pixels(70, 60), TColor(0xFF7FFF));  // NOT of green
  EXPECT_NE(All(), before);
  view->DrawRubberLine();
  EXPECT_EQ(All(), before);
  EXPECT_EQ(canvas().Pen.Mode, pmCopy);  // the canvas's pen is given back
  // Not for a lasso.
  view->LassoDrawing = true;
  view->DrawRubberLine();
  EXPECT_EQ(All(), before);
}

// The direct store of a single ants pixel gives what painting the 1 x 1
// bitmap gives, clip included.
TEST_F(SelectionDraw, PixelFastPathMatchesTheBitmapDraw) {
  Show(104, 104, 100, 100);
  const int32_t index = view->CreatePolygon(clRed, clYellow, false, false);
  auto& rec = *view->SelectionPolygons[size_t(index)];
  for (TPoint p : {TPoint{5, 5}, TPoint{95, 17}, TPoint{60, 90}, TPoint{-20, 40}}) rec.Points.push_back(p);
  std::vector<TColor> pictures[2];
  for (const bool fast : {true, false}) {
    selection_detail::AntsPixelFastPath = fast;
    Blank(clGreen);
    canvas().IntersectClipRect(TRect{0, 0, 50, 100});
    view->DrawSelection(nullptr, false);
    canvas().SetClipRegion(nullptr);
    pictures[fast ? 0 : 1] = All();
  }
  selection_detail::AntsPixelFastPath = true;
  EXPECT_EQ(pictures[0], pictures[1]);
  EXPECT_EQ(canvas().Pixels(65, 13), clGreen);  // clipped
}

}  // namespace

}  // namespace viewselect_draw_test
