// Creating vector objects with the mouse: clicks and drags of the creation
// modes, viNeedDrag, Ctrl squares, the measure drag, angles by three
// clicks, polylines ended by a double click, and the XOR outlines giving the
// window its pixels back.
#include <string>

#include "tests/imaging/view/vect/vect_mouse_fixture.h"

namespace vect_mouse_create_test {

namespace {

struct CreateView : VectMouse {
  std::vector<ObjectHandle> created;
  void SetUp() override {
    VectMouse::SetUp();
    view->OnNewObject = [this](TObject*, ObjectHandle h) { created.push_back(h); };
  }
};

TEST_F(CreateView, AClickMakesTheTemplateSizeAtTheClickUnlessADragIsNeeded) {
  struct Case {
    const char* name;
    bool needDrag;
    int32_t count;
  };
  for (const Case& c : {Case{"click creates", false, 1}, Case{"viNeedDrag: nothing", true, 0}}) {
    SCOPED_TRACE(c.name);
    if (c.needDrag)
      Mode({viCreateBox, viNeedDrag});
    else
      Mode({viCreateBox});
    const int32_t before = view->ObjectCount();
    Click(50, 40);
    ASSERT_EQ(view->ObjectCount() - before, c.count);
    EXPECT_EQ(view->CreatingKind, 0);
  }
  ASSERT_EQ(created.size(), 1u);
  const TIMVItemRecord& box = Obj(created[0]);
  EXPECT_EQ(box.Kind, vikBox);
  EXPECT_EQ(Box(box), (std::array<int32_t, 4>{50, 40, 113, 103}));  // 64 x 64 pixels
  EXPECT_EQ(view->SelectedObjects, std::vector<ObjectHandle>{created[0]});
}

TEST_F(CreateView, DragsMakeTheirShapesAndCtrlMakesSquares) {
  struct Case {
    const char* name;
    TIMVInteractionItems mode;
    uint16_t key;  // held during the drag, 0 none
    uint8_t kind;
    std::array<int32_t, 4> box;
  };
  const Case cases[] = {
      {"box", viCreateBox, 0, vikBox, {20, 30, 120, 70}},
      {"box, Ctrl: the larger offset both ways", viCreateBox, VK_CONTROL, vikBox, {20, 30, 120, 130}},
      {"ellipse, Ctrl", viCreateEllipse, VK_CONTROL, vikEllipse, {20, 30, 120, 130}},
      {"line keeps its direction", viCreateLine, 0, vikLine, {120, 70, 20, 30}},
      {"text", viCreateText, 0, vikText, {20, 30, 120, 70}},
      {"bitmap", viCreateBitmap, 0, vikBitmap, {20, 30, 120, 70}},
      {"bitmap, Alt: the shape of the square picture", viCreateBitmap, VK_MENU, vikBitmap, {20, 30, 120, 130}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mode({c.mode});
    created.clear();
    auto drag = [&] {
      if (c.kind == vikLine)
        Drag(120, 70, 20, 30);
      else
        Drag(20, 30, 120, 70);
    };
    if (c.key != 0)
      Holding(c.key, drag);
    else
      drag();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(Obj(created[0]).Kind, c.kind);
    EXPECT_EQ(Box(Obj(created[0])), c.box);
    view->EndTextEditing();
  }
}

// However the window system hands over the last moves, the object ends
// where the button came up: the last move in one batch with the release,
// a single move with the release, or a release reported alone past the
// last move.
TEST_F(CreateView, ADrawnShapeEndsWhereTheButtonCameUp) {
  enum Delivery { LastMoveWithRelease, OneMoveWithRelease, ReleaseAlone };
  for (const TIMVInteractionItems mode : {viCreateBox, viCreateEllipse, viCreateLine}) {
    for (const Delivery d : {LastMoveWithRelease, OneMoveWithRelease, ReleaseAlone}) {
      SCOPED_TRACE(std::to_string(int(mode)) + " delivered " + std::to_string(int(d)));
      Mode({mode});
      created.clear();
      session.clock().Advance(1000);
      driver.mouseDown(*view, 20, 30);
      if (d != OneMoveWithRelease) {
        driver.mouseMove(*view, 45, 40);
        driver.mouseMove(*view, 70, 50);
      }
      if (d == ReleaseAlone) {
        ResetInputState();
        PostMessage(view->Handle(), WM_LBUTTONUP, 0, MakeLParam(120, 70));
        session.pump();
      } else {
        driver.together([&] {
          driver.mouseMove(*view, 120, 70);
          driver.mouseUp(*view, 120, 70);
        });
      }
      ASSERT_EQ(created.size(), 1u);
      EXPECT_EQ(Box(Obj(created[0])), (std::array<int32_t, 4>{20, 30, 120, 70}));
      EXPECT_FALSE(view->LeftButtonHeld);
    }
  }
}

TEST_F(CreateView, ATemplateThatIsNotSizeableIsMadeAtItsSizeWhereTheMouseLetsGo) {
  Mode({viCreateBox});
  view->Template.Style = visSelectable | visMoveable | visVisible;
  Drag(20, 30, 120, 70);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(Box(Obj(created[0])), (std::array<int32_t, 4>{120, 70, 183, 133}));
}

TEST_F(CreateView, AMeasureDragReportsItsLengthAndMakesNothing) {
  Mode({viMeasureLength});
  std::vector<double> lengths;
  view->OnDragLenEnd = [&](TObject*, double v) { lengths.push_back(v); };
  Drag(10, 10, 19, 10, 3);
  EXPECT_EQ(view->ObjectCount(), 0);
  EXPECT_FALSE(view->HintVisible);
  ASSERT_EQ(lengths.size(), 1u);
  // Nine pixels to the right measure the pixels covered, corner to corner.
  EXPECT_NEAR(lengths[0], 10.0499, 1e-4);
}

TEST_F(CreateView, ThreeClicksMakeAnAngleAndTheSecondReleaseMakesNothing) {
  Mode({viCreateAngle});
  Click(100, 100);
  Click(200, 100);
  EXPECT_TRUE(created.empty());
  EXPECT_EQ(view->CreatingKind, vikAngle);
  EXPECT_TRUE(view->SelectedObjects.empty());
  const ObjectHandle h = view->AngleHandle;
  EXPECT_EQ(TImagingVect::PlacedAngleCount(Obj(h).AnglePoints), 2);
  Click(200, 150);
  ASSERT_EQ(created, std::vector<ObjectHandle>{h});
  const TIMVItemRecord& a = Obj(h);
  EXPECT_EQ(view->CreatingKind, 0);
  EXPECT_EQ(a.AnglePoints[0].X, 100);
  EXPECT_EQ(a.AnglePoints[2].Y, 150);
  // Centred on the vertex (200, 100), reaching the farther leg end.
  EXPECT_EQ(Box(a), (std::array<int32_t, 4>{200, 50, 200, 150}));
  EXPECT_EQ(view->SelectedObjects, std::vector<ObjectHandle>{h});
  EXPECT_EQ(view->ObjectCount(), 1);
}

TEST_F(CreateView, CtrlPutsTheNextAngleLegOnAnAxisOrDiagonal) {
  Mode({viCreateAngle});
  Click(100, 100);
  Holding(VK_CONTROL, [&] { Click(200, 110); });
  const TIMVItemRecord& a = Obj(view->AngleHandle);
  EXPECT_EQ(a.AnglePoints[1].X, 200);
  EXPECT_EQ(a.AnglePoints[1].Y, 100);
}

TEST_F(CreateView, APolylineTakesClicksAndDragsAndADoubleClickEndsIt) {
  Mode({viCreatePolyline});
  Click(10, 10);
  Click(100, 10);
  // A drag adds a point at each move.
  Drag(100, 10, 100, 50, 2);
  EXPECT_TRUE(created.empty());
  session.clock().Advance(1000);
  driver.doubleClick(*view, 50, 80);
  ASSERT_EQ(created.size(), 1u);
  const TIMVItemRecord& p = Obj(created[0]);
  EXPECT_EQ(p.Kind, vikPolyline);
  EXPECT_EQ(Pairs(p.PolyPoints),
            (std::vector<std::pair<int32_t, int32_t>>{{10, 10}, {100, 10}, {100, 30}, {100, 50}, {50, 80}}));
  EXPECT_EQ(Box(p), (std::array<int32_t, 4>{10, 10, 100, 80}));
  EXPECT_EQ(view->CreatingKind, 0);
  EXPECT_EQ(view->SelectedObjects, created);
  // The template keeps the last polyline's size for a creation by click.
  EXPECT_EQ(Box(view->Template), Box(p));
}

// Every outline drawn while dragging is gone when the release makes the
// object: the window is as it was before the press (the paint that shows
// the new object comes after).
TEST_F(CreateView, XorOutlinesGiveTheWindowItsPixelsBack) {
  const TIMVInteractionItems modes[] = {viCreateLine, viCreateLabelledLine, viCreateBox,    viCreateEllipse,
                                        viCreateBitmap, viCreateText,       viCreateMemo,  viCreatePlugin,
                                        viMeasureLength};
  for (TIMVInteractionItems m : modes) {
    SCOPED_TRACE(static_cast<int>(m));
    Mode({m});
    Repaint();
    const std::vector<uint8_t> before = Surface();
    std::vector<uint8_t> atRelease;
    view->OnNewObject = [&](TObject*, ObjectHandle) { atRelease = Surface(); };
    view->OnDragLenEnd = [&](TObject*, double) { atRelease = Surface(); };
    driver.mouseDown(*view, 30, 40);
    bool drawn = false;
    for (TPoint p : {TPoint{60, 50}, TPoint{90, 120}, TPoint{140, 90}}) {
      driver.mouseMove(*view, p.X, p.Y);
      drawn = drawn || Surface() != before;
      // A paint through the window system in the middle of the drag.
      if (p.X == 90) {
        view->Invalidate();
        session.pump();
      }
    }
    EXPECT_TRUE(drawn);
    driver.mouseUp(*view, 140, 90);
    ASSERT_FALSE(atRelease.empty());
    EXPECT_TRUE(atRelease == before);
    view->EndTextEditing();
  }
}

TEST_F(CreateView, ThePolylinesRubberLineLeavesNoTrace) {
  Mode({viCreatePolyline});
  Click(20, 20);
  Click(120, 40);
  for (TPoint p : {TPoint{150, 90}, TPoint{60, 140}}) driver.mouseMove(*view, p.X, p.Y);
  // The press erases the line before the point is added; a paint in
  // between never sees it.
  session.clock().Advance(1000);
  driver.mouseDown(*view, 200, 100);
  driver.mouseUp(*view, 200, 100);
  // The full-quality paint after the button went up comes now, not while
  // the line is shown.
  session.clock().Advance(100);
  session.pump();
  const std::vector<uint8_t> clean = Surface();
  for (TPoint p : {TPoint{250, 150}, TPoint{300, 60}, TPoint{210, 200}}) driver.mouseMove(*view, p.X, p.Y);
  EXPECT_TRUE(Surface() != clean);
  std::vector<uint8_t> atEnd;
  view->OnNewObject = [&](TObject*, ObjectHandle) { atEnd = Surface(); };
  driver.mouseDown(*view, 200, 100);  // the double click's press ends the polyline
  driver.mouseUp(*view, 200, 100);
  ASSERT_FALSE(atEnd.empty());
  EXPECT_TRUE(atEnd == clean);
}

}  // namespace

namespace {

// The ruler and the angle being made are drawn live on the window, in the
// template's colour, as the mouse goes.
TEST_F(CreateView, RulersAndAnglesAreDrawnLiveWhileTheyAreMade) {
  view->Template.PenColor = 0x0000FF;
  Mode({viCreateRuler});
  session.clock().Advance(1000);
  driver.mouseDown(*view, 50, 250);
  driver.mouseMove(*view, 150, 250);
  driver.mouseMove(*view, 250, 250);
  EXPECT_EQ(surface(*view).GetPixelColor(200, 250), TColor{0x0000FF});
  driver.mouseUp(*view, 250, 250);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(Obj(created[0]).Kind, vikRuler);
  EXPECT_EQ(Box(Obj(created[0])), (std::array<int32_t, 4>{50, 250, 250, 250}));

  Mode({viCreateAngle});
  Click(100, 100);
  Click(200, 100);
  driver.hover(*view, 200, 200);
  EXPECT_EQ(surface(*view).GetPixelColor(200, 150), TColor{0x0000FF});
  driver.hover(*view, 300, 100);
  // The leg follows the mouse: where it was is the picture again.
  EXPECT_NE(surface(*view).GetPixelColor(200, 150), TColor{0x0000FF});
  EXPECT_EQ(surface(*view).GetPixelColor(250, 100), TColor{0x0000FF});
}

TEST_F(CreateView, ANewTextIsEditedAtOnce) {
  Mode({viCreateText});
  Drag(20, 30, 120, 60);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(view->EditedObject, created[0]);
  EXPECT_TRUE(view->IsEditingText());
  // The next press ends the edit (and here makes the next text).
  Click(300, 200);
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(view->EditedObject, created[1]);
  Mode({viEditObjects});
  Click(300, 280);
  EXPECT_FALSE(view->IsEditingText());
}

}  // namespace

}  // namespace vect_mouse_create_test
