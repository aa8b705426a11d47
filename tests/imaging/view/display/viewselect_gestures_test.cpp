// The selection gestures the mouse handlers call: the fixed-size and
// dragged rectangle, the ellipse, the grips of a rectangular selection with
// their drag (with and without a kept aspect) and the moving test.
#include <limits>
#include <utility>
#include <vector>

#include "tests/imaging/view/display/viewselect_fixture.h"

namespace viewselect_gestures_test {

namespace {

using Pts = std::vector<std::pair<int32_t, int32_t>>;
using Box = std::vector<int32_t>;

struct SelectionGestures : SelectionView {
  // The box of the rectangle polygon: X1, Y1, X2, Y2.
  Box RectBox() {
    const auto& p = view->SelectionPolygon().Points;
    if (p.size() != 4) return {};
    return {p[0].X, p[0].Y, p[2].X, p[2].Y};
  }
  // A rectangle selected and its box saved as a grip drag starts.
  void StartGripDrag(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    view->SelectRect(x1, y1, x2, y2, 0);
    view->GripStartBox = TRect{x1, y1, x2, y2};
  }
};

TEST_F(SelectionGestures, FixedSizeClickGivesTheFixedRectangleWithoutGrips) {
  Show(204, 204, 200, 200);
  view->SetSelectionAspectRatio(0);
  view->SelectionBase = imsbClientArea;
  view->SelectRectDrag(100, 80, 0);
  EXPECT_EQ(RectBox(), (Box{50, 30, 150, 130}));
  view->SelectionBase = imsbBitmap;
  EXPECT_EQ(view->SelectionGripAt(50, 30), imNone);
  // Near the border it stays inside the image (no grips, so limited).
  view->SelectionBase = imsbClientArea;
  view->SelectRectDrag(10, 190, 0);
  EXPECT_EQ(RectBox(), (Box{0, 99, 100, 199}));
}

TEST_F(SelectionGestures, DraggedRectangleFromTheDownPointAndShiftAddsOne) {
  Show(104, 104, 100, 100);
  view->SelectionBase = imsbClientArea;
  view->DownPoint = TPoint{10, 10};
  view->SelectRectDrag(30, 40, 0);
  view->SelectRectDrag(40, 30, 0);  // the drag goes on: replaced
  EXPECT_EQ(RectBox(), (Box{10, 10, 40, 30}));
  view->UpdateSelectionMask();
  // A second rectangle with Shift: the points of the running gesture are
  // replaced, the first polygon stays.
  view->DownPointCount = 4;
  view->DownPoint = TPoint{60, 60};
  view->SelectRectDrag(70, 70, ssShift);
  view->SelectRectDrag(80, 75, ssShift);
  EXPECT_EQ(view->SelectionPolygon().Points.size(), 9u);
  view->UpdateSelectionMask();
  EXPECT_EQ(MaskCount(), 30 * 20 + 20 * 15);
}

TEST_F(SelectionGestures, EllipsePointCounts) {
  Show(104, 104, 100, 100);
  view->SelectionBase = imsbClientArea;
  view->DownPoint = TPoint{50, 50};
  struct Case {
    int32_t x, y;
    size_t points;
  } cases[] = {{53, 52, 50}, {57, 57, 50}, {70, 70, 125}, {70, 90, 125}};
  for (const Case& c : cases) {
    view->SelectCircle(c.x, c.y, 0);
    EXPECT_EQ(view->SelectionPolygon().Points.size(), c.points) << c.x << "," << c.y;
  }
  // Every point lies on the ellipse of radii 20 x 40 around (50, 50),
  // clamped to the image.
  for (const TPoint& p : view->SelectionPolygon().Points) {
    EXPECT_GE(p.Y, 10);
    EXPECT_LE(p.Y, 90);
    EXPECT_GE(p.X, 30);
    EXPECT_LE(p.X, 70);
  }
  // Alt makes a circle; with Shift the gesture's points are replaced.
  view->SelectCircle(60, 55, ssAlt);
  view->UpdateSelectionMask();
  const int32_t w = view->SelX2() - view->SelX1(), h = view->SelY2() - view->SelY1();
  EXPECT_EQ(w, h);
  view->DownPointCount = static_cast<int32_t>(view->SelectionPolygon().Points.size());
  view->DownPoint = TPoint{20, 20};
  view->SelectCircle(25, 25, ssShift);
  view->SelectCircle(26, 26, ssShift);
  EXPECT_EQ(view->SelectionPolygon().Points.size(), size_t(view->DownPointCount) + 1 + 50);
}

TEST_F(SelectionGestures, GripHitTest) {
  Show(104, 104, 100, 100);
  view->SelectRect(20, 20, 60, 50, 0);
  view->SelectionBase = imsbClientArea;  // the grips are found in client pixels
  ASSERT_EQ(view->ImageOffsetX, 0);
  struct Case {
    int32_t x, y;
    TIMGrip grip;
  } cases[] = {
      {22, 17, imTopLeft},    {15, 15, imTopLeft},     {65, 25, imTopRight}, {60, 50, imBottomRight},
      {20, 55, imBottomLeft}, {20, 35, imLeftSide},    {61, 35, imRightSide}, {40, 21, imTopSide},
      {40, 52, imBottomSide}, {40, 53, imNone},        {40, 35, imNone},     {14, 14, imNone},
  };
  for (const Case& c : cases) EXPECT_EQ(view->SelectionGripAt(c.x, c.y), c.grip) << c.x << "," << c.y;
  EXPECT_EQ(view->SelectionGripAtShift(22, 17, ssShift), imNone);
  EXPECT_EQ(view->SelectionGripAtShift(22, 17, 0), imTopLeft);
  view->RectDragging = true;
  EXPECT_EQ(view->SelectionGripAt(22, 17), imNone);
  view->RectDragging = false;
  view->HideSelection(false);
  EXPECT_EQ(view->SelectionGripAt(22, 17), imNone);
}

TEST_F(SelectionGestures, GripDragTable) {
  Show(104, 104, 100, 100);
  struct Case {
    TIMGrip grip;
    int32_t x, y;
    bool aspect;
    Box box;
    TIMGrip result;
  } cases[] = {
      // Free: the dragged sides follow the mouse; right and bottom edges
      // lie past the pixel under it.
      {imTopLeft, 10, 15, false, {10, 15, 60, 50}, imTopLeft},
      {imTopRight, 70, 10, false, {20, 10, 71, 50}, imTopRight},
      {imBottomRight, 70, 60, false, {20, 20, 71, 61}, imBottomRight},
      {imBottomLeft, 10, 60, false, {10, 20, 60, 61}, imBottomLeft},
      {imLeftSide, 10, 99, false, {10, 20, 60, 50}, imLeftSide},
      {imRightSide, 70, 0, false, {20, 20, 71, 50}, imRightSide},
      {imTopSide, 0, 10, false, {20, 10, 60, 50}, imTopSide},
      {imBottomSide, 0, 60, false, {20, 20, 60, 61}, imBottomSide},
      // Crossing the opposite side mirrors the grip.
      {imTopLeft, 80, 70, false, {60, 50, 80, 70}, imBottomRight},
      {imLeftSide, 80, 30, false, {60, 20, 80, 50}, imRightSide},
      {imTopSide, 30, 70, false, {20, 50, 60, 70}, imBottomSide},
      {imBottomRight, 5, 30, false, {6, 20, 20, 31}, imBottomLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.grip) << " to " << c.x << "," << c.y);
    StartGripDrag(20, 20, 60, 50);
    EXPECT_EQ(view->ResizeSelectionByGrip(c.grip, c.x, c.y, c.aspect), c.result);
    EXPECT_EQ(RectBox(), c.box);
  }
}

TEST_F(SelectionGestures, GripDragKeepingTheAspect) {
  Show(104, 104, 100, 100);
  // A saved box of 40 x 40 (corners 20..59): width per height 1.
  struct Case {
    TIMGrip grip;
    int32_t x, y;
    Box box;
  } cases[] = {
      {imTopLeft, 10, 0, {10, 10, 59, 59}},    {imLeftSide, 10, 90, {10, 10, 59, 59}},
      {imTopRight, 70, 0, {20, 8, 71, 59}},    {imBottomRight, 70, 0, {20, 20, 71, 71}},
      {imRightSide, 70, 5, {20, 20, 71, 71}},  {imBottomLeft, 10, 0, {10, 20, 59, 72}},
      {imTopSide, 0, 10, {10, 10, 59, 59}},    {imBottomSide, 0, 70, {20, 20, 71, 71}},
      // Walked back until the top is inside the image.
      {imTopLeft, -30, 0, {0, 0, 59, 59}},
      // Past the bottom: the width follows the height that fits.
      {imBottomRight, 120, 0, {20, 20, 99, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.grip) << " to " << c.x << "," << c.y);
    StartGripDrag(20, 20, 59, 59);
    view->ResizeSelectionByGrip(c.grip, c.x, c.y, true);
    EXPECT_EQ(RectBox(), c.box);
  }
}

// A saved box without width (or a ratio that is no number) gives no aspect
// to keep: the drag behaves as a free one instead of dividing by zero and
// walking without end.
TEST_F(SelectionGestures, GripDragWithoutUsableAspectIsFree) {
  Show(104, 104, 100, 100);
  for (const double ratio : {-1.0, std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(ratio);
    view->SelectionAspectRatio = -1;
    view->SelectRect(20, 20, 60, 50, 0);
    view->SelectionAspectRatio = ratio;
    view->GripStartBox = TRect{20, 20, 19, 50};  // X2 - X1 + 1 = 0
    EXPECT_EQ(view->ResizeSelectionByGrip(imTopLeft, 10, -40, true), imTopLeft);
    EXPECT_EQ(RectBox(), (Box{10, 0, 60, 50}));
    EXPECT_EQ(view->ResizeSelectionByGrip(imTopSide, 10, 5, true), imTopSide);
    EXPECT_EQ(RectBox(), (Box{10, 5, 60, 50}));
  }
}

TEST(SelectionAspect, FixAspectAtBorderMovesTheDependentCorner) {
  struct Case {
    Box in;
    double c;
    Box out;
  } cases[] = {
      {{20, 20, 121, 121}, 1, {20, 20, 99, 121}},   // bottom past H: X2 follows
      {{30, -10, 60, 20}, 0.5, {20, -10, 60, 20}},  // top above 0: X1 follows
      {{20, 20, 110, 50}, 0.5, {20, 20, 110, 60}},  // right past W: Y2 follows
      {{-10, 10, 30, 50}, 1, {-10, 20, 30, 50}},    // left below 0: Y1 follows
      {{10, 10, 20, 20}, 1, {10, 10, 20, 20}},      // inside: nothing
      {{20, 20, 121, 121}, 0, {20, 20, 121, 121}},  // no ratio: nothing
  };
  for (const Case& c : cases) {
    int32_t x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
    TImagingView::FixAspectAtBorder(x1, y1, x2, y2, c.c, 100, 100);
    EXPECT_EQ((Box{x1, y1, x2, y2}), c.out) << c.in[0] << "," << c.in[1];
  }
}

TEST_F(SelectionGestures, MovingStartsOnlyOverAMovableSelection) {
  Show(104, 104, 100, 100);
  EXPECT_EQ(view->SelectionMoveAt(30, 30, 0), -1);  // empty mask
  view->SelectRect(20, 20, 60, 50, 0);
  EXPECT_EQ(view->SelectionMoveAt(30, 30, 0), 0);
  EXPECT_EQ(view->SelectionMoveAt(70, 30, 0), -1);
  EXPECT_EQ(view->SelectionMoveAt(30, 30, ssShift), -1);
  view->EllipseDragging = true;
  EXPECT_EQ(view->SelectionMoveAt(30, 30, 0), -1);
  view->EllipseDragging = false;
  TIMSelectionOptions o = view->GetSelectionOptions();
  o.erase(imsoMoveable);
  view->SetSelectionOptions(o);
  EXPECT_EQ(view->SelectionMoveAt(30, 30, 0), -1);
}

}  // namespace

}  // namespace viewselect_gestures_test
