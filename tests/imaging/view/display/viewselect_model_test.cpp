// Selections of the display control as a program makes them: the outline
// records, rectangles with their aspect rules, the magic wand, the mask
// built from the polygons, moving, the bounding box and the three events.
#include <utility>
#include <vector>

#include "tests/imaging/view/display/viewselect_fixture.h"

namespace viewselect_model_test {

namespace {

using Pts = std::vector<std::pair<int32_t, int32_t>>;
constexpr int32_t B = SelectionBreak;

using SelectionModel = SelectionView;

// ---- Outline records ----

TEST_F(SelectionModel, PolygonRecordsKeepBoxBreaksAndBlocks) {
  Show(104, 104, 100, 100);
  auto& p = view->SelectionPolygon();
  view->ClearPolygon(p);
  view->AddPolygonBreak(p);  // nothing to end yet
  EXPECT_TRUE(p.Points.empty());
  view->AddPolygonPoint(p, 30, 5);
  view->AddPolygonPoint(p, 10, 20);
  EXPECT_EQ((std::vector<int32_t>{p.X1, p.Y1, p.X2, p.Y2}), (std::vector<int32_t>{10, 5, 30, 20}));
  view->AddPolygonPoint(p, 40, 2);
  view->AddPolygonBreak(p);
  view->AddPolygonBreak(p);  // never two breaks in a row
  view->AddPolygonPoint(p, 50, 60);
  view->AddPolygonPoint(p, 55, 61);
  // A break widens nothing; later polygons widen the box.
  EXPECT_EQ((std::vector<int32_t>{p.X1, p.Y1, p.X2, p.Y2}), (std::vector<int32_t>{10, 2, 55, 61}));
  EXPECT_EQ(Points(), (Pts{{30, 5}, {10, 20}, {40, 2}, {B, B}, {50, 60}, {55, 61}}));
  view->RemoveLastPolygon(p);
  EXPECT_EQ(Points(), (Pts{{30, 5}, {10, 20}, {40, 2}}));
  EXPECT_EQ((std::vector<int32_t>{p.X1, p.Y1, p.X2, p.Y2}), (std::vector<int32_t>{10, 2, 40, 20}));
  view->RemoveLastPolygon(p);  // no break: nothing
  EXPECT_EQ(p.Points.size(), 3u);
  view->AddPolygonBreak(p);
  view->DropTrailingSeparators(p);  // the break, then nothing more
  EXPECT_EQ(Points(), (Pts{{30, 5}, {10, 20}, {40, 2}}));
  view->AddPolygonBreak(p);
  view->AddPolygonPoint(p, 1, 1);
  view->DropTrailingSeparators(p);  // the point, then the break before it
  EXPECT_EQ(Points(), (Pts{{30, 5}, {10, 20}, {40, 2}}));
  // Capacity grows in blocks of 64.
  view->ClearPolygon(p);
  for (int i = 0; i < 65; ++i) view->AddPolygonPoint(p, i, i);
  EXPECT_EQ(p.Points.capacity() % 64, 0u);
  EXPECT_GE(p.Points.capacity(), 128u);
}

TEST(SelectionRecords, RectanglePolygonTest) {
  struct Case {
    Pts pts;
    bool rect;
  } cases[] = {
      {{{0, 0}, {5, 0}, {5, 5}, {0, 5}}, true},
      {{{0, 0}, {0, 5}, {5, 5}, {5, 0}}, true},  // starting vertical
      {{{0, 0}, {5, 1}, {5, 5}, {0, 5}}, false},
      {{{0, 0}, {5, 0}, {5, 5}}, false},
      {{{0, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}, false},
  };
  for (const Case& c : cases) {
    TIMSelectionPolygon p;
    for (auto [x, y] : c.pts) p.Points.push_back(TPoint{x, y});
    EXPECT_EQ(TImagingView::IsRectanglePolygon(p), c.rect) << c.pts.size();
  }
}

// ---- Rectangles ----

TEST_F(SelectionModel, SelectRectTable) {
  Show(104, 104, 100, 80);
  struct Case {
    int x1, y1, x2, y2;
    double ratio;
    Pts pts;  // empty: no selection
    int64_t maskPixels;
  } cases[] = {
      {50, 60, 10, 20, -1, {{10, 20}, {50, 20}, {50, 60}, {10, 60}}, 40 * 40},  // reversed corners
      {-5, -5, 200, 200, -1, {{0, 0}, {100, 0}, {100, 80}, {0, 80}}, 100 * 80},  // clamped
      {10, 10, 30, 90, 0.5, {{10, 10}, {30, 10}, {30, 20}, {10, 20}}, 20 * 10},  // height = width x ratio
      // The height would reach past the bitmap: the width follows the ratio.
      {0, 40, 90, 10, 1, {{0, 40}, {39, 40}, {39, 80}, {0, 80}}, 39 * 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x1);
    view->DeSelect();
    view->SelectionAspectRatio = c.ratio;
    view->SelectRect(c.x1, c.y1, c.x2, c.y2, 0);
    EXPECT_TRUE(view->Selected);
    EXPECT_EQ(Points(), c.pts);
    EXPECT_EQ(MaskCount(), c.maskPixels);
  }
  // A zero width (or height) changes nothing.
  view->SelectionAspectRatio = -1;
  const Pts before = Points();
  view->SelectRect(10, 10, 10, 50, 0);
  view->SelectRect(10, 10, 50, 10, 0);
  EXPECT_EQ(Points(), before);
  EXPECT_TRUE(view->Selected);
}

TEST_F(SelectionModel, SquareAndLimitedRectangles) {
  Show(104, 104, 100, 80);
  view->SelectRectangle(10, 10, 30, 70, false, true, 0);  // square: height from width
  EXPECT_EQ(Points(), (Pts{{10, 10}, {30, 10}, {30, 30}, {10, 30}}));
  // Limited: moved back inside keeping its size.
  view->SelectRectangle(-10, 70, 20, 90, true, false, 0);
  EXPECT_EQ(Points(), (Pts{{0, 59}, {30, 59}, {30, 79}, {0, 79}}));
  view->SelectRectangle(90, 5, 110, 15, true, false, 0);
  EXPECT_EQ(Points(), (Pts{{79, 5}, {99, 5}, {99, 15}, {79, 15}}));
}

TEST_F(SelectionModel, AddingAPolygonKeepsBothInTheMask) {
  Show(104, 104, 100, 100);
  view->SelectRect(0, 0, 10, 10, 0);
  view->SelectRect(50, 50, 60, 70, 1);
  EXPECT_EQ(Points(), (Pts{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {B, B}, {50, 50}, {60, 50}, {60, 70}, {50, 70}}));
  EXPECT_EQ(MaskCount(), 100 + 200);
  EXPECT_TRUE(view->SelectionMask->IsPointSelected(5, 5));
  EXPECT_TRUE(view->SelectionMask->IsPointSelected(55, 65));
  // Bounding box of the mask, inclusive.
  EXPECT_EQ((std::vector<int32_t>{view->SelX1(), view->SelY1(), view->SelX2(), view->SelY2()}),
            (std::vector<int32_t>{0, 0, 59, 69}));
  // During a drag the box is the polygon's, its far edges less one.
  view->RectDragging = true;
  EXPECT_EQ((std::vector<int32_t>{view->SelX1(), view->SelY1(), view->SelX2(), view->SelY2()}),
            (std::vector<int32_t>{0, 0, 59, 69}));
  view->RectDragging = false;
  // Replacing starts afresh.
  view->SelectRect(20, 20, 22, 22, 0);
  EXPECT_EQ(MaskCount(), 4);
}

TEST_F(SelectionModel, PolygonEnclosingNoPixelEndsTheSelection) {
  Show(104, 104, 100, 100);
  view->SelectRect(0, 0, 10, 10, 0);
  view->SelectionMask->Clear();
  auto& p = view->SelectionPolygon();
  view->ClearPolygon(p);
  for (auto [x, y] : Pts{{5, 5}, {20, 5}, {30, 5}}) view->AddSelectionPointNoPaint(x, y);
  EXPECT_TRUE(view->Selected);
  view->UpdateSelectionMask();
  EXPECT_FALSE(view->Selected);
  EXPECT_TRUE(p.Points.empty());
  EXPECT_TRUE(view->SelectionMask->IsEmpty());
}

TEST_F(SelectionModel, PointsAreClampedAndConvertedFromClient) {
  Show(104, 104, 50, 50);
  view->SelectionBase = imsbClientArea;
  view->SetZoom(200);
  session.pump();
  view->AddSelectionPointNoPaint(view->ImageToScreenX(10), view->ImageToScreenY(20));
  view->SelectionBase = imsbBitmap;
  view->AddSelectionPointNoPaint(-4, 90);
  EXPECT_EQ(Points(), (Pts{{10, 20}, {0, 50}}));
  view->AddSelectionBreak();
  view->AddSelectionBreak();
  EXPECT_EQ(Points(), (Pts{{10, 20}, {0, 50}, {B, B}}));
}

// ---- Polygon end and deselection ----

TEST_F(SelectionModel, EndPolygonDropsTheOpenPointAndBuildsTheMask) {
  Show(104, 104, 100, 100);
  int changes = 0;
  view->OnSelectionChange = [&](TObject*) { ++changes; };
  view->SelectRect(60, 60, 70, 70, 0);
  view->PolygonDrawing = true;
  view->AddSelectionBreak();
  for (auto [x, y] : Pts{{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 21}}) view->AddSelectionPointNoPaint(x, y);
  view->EndPolygonSelection(true);  // Shift: the earlier rectangle stays
  EXPECT_FALSE(view->PolygonDrawing);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(MaskCount(), 100 + 400);
  // Not while a lasso is drawn, nor when no polygon is.
  view->EndPolygonSelection(false);
  view->PolygonDrawing = view->LassoDrawing = true;
  view->EndPolygonSelection(false);
  EXPECT_EQ(changes, 1);
  view->DeSelect();
  EXPECT_FALSE(view->Selected);
  EXPECT_FALSE(view->PolygonDrawing || view->LassoDrawing);
  EXPECT_TRUE(Points().empty());
  EXPECT_TRUE(view->SelectionMask->IsEmpty());
}

// ---- The magic wand ----

TEST_F(SelectionModel, MagicWandModes) {
  Show(104, 104, 40, 40);
  // Two white squares on black: 10..19 x 10..19 and 30..34 x 30..34.
  TIMBitmap& bmp = *view->IMBitmap;
  for (int32_t y = 0; y < 40; ++y) {
    uint8_t* row = bmp.RowPointer(y);
    for (int32_t x = 0; x < 40; ++x) {
      const bool on = (x >= 10 && x < 20 && y >= 10 && y < 20) || (x >= 30 && x < 35 && y >= 30 && y < 35);
      row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = on ? 255 : 0;
    }
  }
  struct Case {
    int32_t mode;
    int64_t pixels;
    bool points;
  } cases[] = {{0, 100, true}, {1, 100, false}, {2, 125, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    view->DeSelect();
    view->MagicWandMode = c.mode;
    view->SelectMagicWand(15, 15, 0);
    EXPECT_TRUE(view->Selected);
    EXPECT_EQ(MaskCount(), c.pixels);
    EXPECT_EQ(!Points().empty(), c.points);
    // Adding the other square.
    view->SelectMagicWand(32, 32, 1);
    EXPECT_EQ(MaskCount(), 125);
  }
  // Outside the bitmap: nothing.
  view->SelectMagicWand(45, 5, 0);
  EXPECT_EQ(MaskCount(), 125);
}

// ---- Moving ----

TEST_F(SelectionModel, MovingCutsOrStopsAtTheBorder) {
  Show(104, 104, 100, 100);
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut);
    TIMSelectionOptions o = view->GetSelectionOptions();
    if (cut) o.insert(imsoCutBorders); else o.erase(imsoCutBorders);
    view->SetSelectionOptions(o);
    view->SelectRect(60, 10, 90, 30, 0);
    view->MoveSelection(25, 0);
    if (cut) {
      EXPECT_EQ(Points(), (Pts{{85, 10}, {100, 10}, {100, 30}, {85, 30}}));
      EXPECT_EQ(MaskCount(), 15 * 20);  // the part outside is cut
    } else {
      EXPECT_EQ(Points(), (Pts{{70, 10}, {100, 10}, {100, 30}, {70, 30}}));
      EXPECT_EQ(MaskCount(), 30 * 20);
    }
    EXPECT_FALSE(view->SelectionMaskMoving);
  }
  // A mask that is no rectangle moves with its content.
  TIMSelectionOptions o = view->GetSelectionOptions();
  o.erase(imsoCutBorders);
  view->SetSelectionOptions(o);
  view->DeSelect();
  for (auto [x, y] : Pts{{10, 10}, {30, 10}, {10, 30}}) view->AddSelectionPointNoPaint(x, y);
  view->UpdateSelectionMask();
  const int64_t before = MaskCount();
  view->MoveSelection(-20, 5);  // held at the left border
  EXPECT_EQ(MaskCount(), before);
  EXPECT_EQ(Points(), (Pts{{0, 15}, {20, 15}, {0, 35}}));
  EXPECT_EQ(view->SelX1(), 0);
}

// ---- Settings ----

TEST_F(SelectionModel, AspectRatioDecidesTheGripsAndColoursReachTheRecord) {
  Show(104, 104, 100, 100);
  view->SetSelectionAspectRatio(0);
  EXPECT_FALSE(view->GetSelectionOptions().contains(imsoSizeable));
  EXPECT_EQ(view->SelectionPolygon().Sizeable, 0);
  view->SetSelectionAspectRatio(1.5);
  EXPECT_TRUE(view->GetSelectionOptions().contains(imsoSizeable));
  EXPECT_EQ(view->SelectionPolygon().Sizeable, 1);
  // Options reach the view's own record only.
  const int32_t other = view->CreatePolygon(clRed, clBlue, false, false);
  view->SetSelectionOptions(TIMSelectionOptions{71});
  EXPECT_EQ(view->SelectionPolygons[size_t(other)]->Animated, 0);
  EXPECT_EQ(view->SelectionPolygons[size_t(other)]->Sizeable, 0);
  EXPECT_EQ(view->SelectionPolygon().Animated, 1);
  view->SetSelectionColor(clRed);
  view->SetSelectionColor2(clBlue);
  EXPECT_EQ(view->SelectionPolygon().Color1, clRed);
  EXPECT_EQ(view->SelectionPolygon().Color2, clBlue);
  EXPECT_EQ(view->SelectionColor2, clBlue);
  // The defaults.
  TImagingView fresh;
  EXPECT_EQ(fresh.SelectionGripSize, 5);
  EXPECT_EQ(fresh.SelectionGripBrushColor, TColor(0xBAFFFF));
  EXPECT_EQ(fresh.AntsIntervalFactor, -20);
  EXPECT_EQ(fresh.MagicWandTolerance, 15);
  EXPECT_TRUE(fresh.EnableMultiSelection && fresh.DelaySelectionDisplay && fresh.EnableSelectionDrawing);
  EXPECT_EQ(fresh.GetSelectionOptions().bits(), 71);
  EXPECT_EQ(fresh.SelectionTimer->Interval(), 210u);
  EXPECT_FALSE(fresh.SelectionVisible());
}

// ---- Events ----

TEST_F(SelectionModel, EventsSeeTheUsersSelectionBase) {
  Show(104, 104, 100, 100);
  std::vector<TIMSelectionBase> seen;
  auto note = [&](TObject*) { seen.push_back(view->SelectionBase); };
  view->OnBeforeSelectionChange = note;
  view->OnSelectionChanging = note;
  view->OnSelectionChange = note;
  view->SelectionBase = imsbBitmap;
  view->EnterClientSelectionBase();
  EXPECT_EQ(view->SelectionBase, imsbClientArea);
  view->DoBeforeSelectionChange();
  view->DoSelectionChanging();
  view->DoSelectionChange();  // without the exchange
  EXPECT_EQ(view->SelectionBase, imsbClientArea);
  view->LeaveClientSelectionBase();
  EXPECT_EQ(view->SelectionBase, imsbBitmap);
  view->DoSelectionChanging();  // outside a handler: as it stands
  EXPECT_EQ(seen, (std::vector<TIMSelectionBase>{imsbBitmap, imsbBitmap, imsbClientArea, imsbBitmap}));
}

}  // namespace

}  // namespace viewselect_model_test
