// Editing vector objects with the mouse: selecting by click (the nearest
// object, the toggle deferred to the release), the rubber band, grip moves
// and resizes with the move-resize handler, Ctrl snapping, polyline points
// dragged, deleted and inserted, cursors over grips, plug-in calls, a
// double click on a text, and the sharing of the mouse with the view's modes.
#include <functional>
#include <string>

#include "imaging/model/mask/immask.h"
#include "imaging/view/text/imtextedit.h"
#include "tests/imaging/view/vect/vect_mouse_fixture.h"

namespace vect_mouse_edit_test {

namespace {

struct EditView : VectMouse {
  ObjectHandle a = -1, b = -1, c = -1;
  void SetUp() override {
    VectMouse::SetUp();
    Mode({viEditObjects});
    a = Add(Rec(vikBox, 20, 20, 60, 60));
    b = Add(Rec(vikBox, 100, 20, 140, 60));
    c = Add(Rec(vikBox, 200, 150, 260, 200));
    Repaint();
  }
  void Select(std::initializer_list<ObjectHandle> hs) {
    view->DeselectAll();
    for (ObjectHandle h : hs) view->SelectObject(h);
    Repaint();
  }
};

TEST_F(EditView, AClickFarFromEveryObjectSelectsTheNearest) {
  Click(380, 280);
  EXPECT_EQ(view->SelectedObjects, std::vector<ObjectHandle>{c});
  Click(5, 130);
  EXPECT_EQ(view->SelectedObjects, std::vector<ObjectHandle>{a});
}

TEST_F(EditView, APressOnASelectedObjectLetsTheReleaseDecide) {
  struct Case {
    const char* name;
    bool shift;
    std::vector<ObjectHandle> after;
  };
  for (const Case& k : {Case{"without Shift: the only one", false, {a}}, Case{"with Shift: taken out", true, {b}}}) {
    SCOPED_TRACE(k.name);
    Select({a, b});
    std::vector<ObjectHandle> atPress;
    auto click = [&] {
      session.clock().Advance(1000);
      driver.mouseDown(*view, 40, 40);
      atPress = view->SelectedObjects;
      driver.mouseUp(*view, 40, 40);
    };
    if (k.shift)
      Holding(VK_SHIFT, click);
    else
      click();
    EXPECT_EQ(atPress, (std::vector<ObjectHandle>{a, b}));
    EXPECT_EQ(view->SelectedObjects, k.after);
  }
  // A drag from a selected object moves the whole selection.
  Select({a, b});
  Drag(40, 40, 50, 45);
  EXPECT_EQ(view->SelectedObjects, (std::vector<ObjectHandle>{a, b}));
  EXPECT_EQ(Box(Obj(a)), (std::array<int32_t, 4>{30, 25, 70, 65}));
  EXPECT_EQ(Box(Obj(b)), (std::array<int32_t, 4>{110, 25, 150, 65}));
}

TEST_F(EditView, WithoutSelectionAtThePressTheReleaseSelects) {
  view->SelectOnMouseDown = false;
  session.clock().Advance(1000);
  driver.mouseDown(*view, 40, 40);
  EXPECT_TRUE(view->SelectedObjects.empty());
  driver.mouseUp(*view, 40, 40);
  EXPECT_EQ(view->SelectedObjects, std::vector<ObjectHandle>{a});
  // A drag from an object that is not selected draws a band.
  Drag(120, 40, 300, 250);
  EXPECT_EQ(view->SelectedObjects, std::vector<ObjectHandle>{c});
}

TEST_F(EditView, AGestureEndsWithAResizeOrAChangeOfTheViewsModes) {
  struct Case {
    const char* name;
    std::function<void()> interrupt;
    bool sameWindow;
  };
  const Case cases[] = {
      {"resize", [&] { view->SetBounds(0, 0, 390, 300); }, false},
      {"view modes", [&] { view->SetMouseInteract(TIMMouseInteract{miZoom}); }, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Mode({viCreateBox});
    Repaint();
    const std::vector<uint8_t> before = Surface();
    const int32_t count = view->ObjectCount();
    session.clock().Advance(1000);
    driver.mouseDown(*view, 150, 100);
    driver.mouseMove(*view, 200, 150);
    k.interrupt();
    EXPECT_EQ(view->CreatingKind, 0);
    if (k.sameWindow) {
      EXPECT_TRUE(Surface() == before);  // the outline is taken away
    }
    driver.mouseMove(*view, 220, 160);
    driver.mouseUp(*view, 220, 160);
    EXPECT_EQ(view->ObjectCount(), count);
    view->SetMouseInteract(TIMMouseInteract{});
    view->SetBounds(0, 0, 400, 300);
  }
}

TEST_F(EditView, ShiftClickAddsAndUserEventsFollowTheSelection) {
  std::vector<std::string> log;
  view->OnUserSelectObject = [&](TObject*, ObjectHandle h) { log.push_back("+" + std::to_string(h)); };
  view->OnUserDeselectObject = [&](TObject*, ObjectHandle h) { log.push_back("-" + std::to_string(h)); };
  Click(40, 40);
  Holding(VK_SHIFT, [&] { Click(120, 40); });
  Click(230, 170);
  EXPECT_EQ(view->SelectedObjects, std::vector<ObjectHandle>{c});
  EXPECT_EQ(log, (std::vector<std::string>{"+0", "+1", "-0", "-1", "+2"}));
}

TEST_F(EditView, TheRubberBandSelectsWhatItHoldsWhole) {
  Drag(10, 10, 150, 100);
  EXPECT_EQ(view->SelectedObjects, (std::vector<ObjectHandle>{a, b}));
  // Shift keeps what was selected.
  Holding(VK_SHIFT, [&] { Drag(190, 140, 270, 210); });
  EXPECT_EQ(view->SelectedObjects, (std::vector<ObjectHandle>{a, b, c}));
}

TEST_F(EditView, AHandlerThatZeroesTheSidewaysStepKeepsEveryObjectInItsColumn) {
  Select({a, b});
  std::vector<int32_t> grips;
  view->OnObjectMoveResize = [&](TObject*, ObjectHandle, int32_t grip, int32_t& dx, int32_t&) {
    grips.push_back(grip);
    dx = 0;
  };
  Drag(40, 40, 70, 60);
  EXPECT_EQ(Box(Obj(a)), (std::array<int32_t, 4>{20, 40, 60, 80}));
  EXPECT_EQ(Box(Obj(b)), (std::array<int32_t, 4>{100, 40, 140, 80}));
  EXPECT_EQ(grips, std::vector<int32_t>(8, 3));  // four moves, two objects
}

TEST_F(EditView, ACornerDraggedPastTheOppositeOneTurnsTheBoxOverUntilTheRelease) {
  Select({a});
  std::array<int32_t, 4> during{};
  driver.mouseDown(*view, 20, 20);
  EXPECT_EQ(view->DraggedGrip, 1);
  driver.mouseMove(*view, 50, 50);
  driver.mouseMove(*view, 90, 80);
  during = Box(Obj(a));
  driver.mouseUp(*view, 90, 80);
  EXPECT_EQ(during, (std::array<int32_t, 4>{90, 80, 60, 60}));
  EXPECT_EQ(Box(Obj(a)), (std::array<int32_t, 4>{60, 60, 90, 80}));
}

TEST_F(EditView, EveryGripMovesItsCoordinates) {
  struct Case {
    int32_t grip;
    TPoint at;
    std::array<int32_t, 4> after;  // after a drag by (+5, +7)
  };
  const Case cases[] = {
      {2, {60, 60}, {20, 20, 65, 67}}, {4, {60, 20}, {20, 27, 65, 60}}, {5, {20, 60}, {25, 20, 60, 67}},
      {6, {20, 40}, {25, 20, 60, 60}}, {7, {60, 40}, {20, 20, 65, 60}}, {8, {40, 20}, {20, 27, 60, 60}},
      {9, {40, 60}, {20, 20, 60, 67}}, {3, {40, 40}, {25, 27, 65, 67}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.grip);
    TIMVItemRecord& r = Obj(a);
    r.X1 = r.Y1 = 20;
    r.X2 = r.Y2 = 60;
    Select({a});
    session.clock().Advance(1000);
    driver.mouseDown(*view, k.at.X, k.at.Y);
    EXPECT_EQ(view->DraggedGrip, k.grip);
    driver.mouseMove(*view, k.at.X + 5, k.at.Y + 7);
    driver.mouseUp(*view, k.at.X + 5, k.at.Y + 7);
    EXPECT_EQ(Box(Obj(a)), k.after);
  }
}

TEST_F(EditView, ResizingKeepsTheShapeWithAltOrTheObjectsOwnSetting) {
  struct Case {
    const char* name;
    bool alt;
    uint8_t keepAspect;
    std::array<int32_t, 4> after;
  };
  const Case cases[] = {{"free", false, 0, {20, 20, 100, 62}},
                        {"Alt", true, 0, {20, 20, 100, 100}},
                        {"the object's KeepAspect", false, 1, {20, 20, 100, 100}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TIMVItemRecord& r = Obj(a);
    r.X1 = r.Y1 = 20;
    r.X2 = r.Y2 = 60;
    r.KeepAspect = k.keepAspect;
    Select({a});
    auto drag = [&] { Drag(60, 60, 100, 62, 2); };
    if (k.alt)
      Holding(VK_MENU, drag);
    else
      drag();
    EXPECT_EQ(Box(Obj(a)), k.after);
  }
}

TEST_F(EditView, AnAnglesPointsAreGripsOfTheirOwn) {
  TIMVItemRecord r = Rec(vikAngle, 0, 0, 0, 0);
  r.AnglePoints[0] = {300, 100};
  r.AnglePoints[1] = {350, 100};
  r.AnglePoints[2] = {350, 150};
  const ObjectHandle angle = Add(r);
  Obj(angle).X1 = 350;
  Obj(angle).Y1 = 50;
  Obj(angle).X2 = 350;
  Obj(angle).Y2 = 150;
  Select({angle});
  driver.hover(*view, 350, 100);
  EXPECT_EQ(view->ShownCursor, 1788);
  Drag(350, 150, 360, 170);
  const TIMVItemRecord& moved = Obj(angle);
  EXPECT_EQ(P(moved.AnglePoints[2]), (std::pair<int32_t, int32_t>{360, 170}));
  EXPECT_EQ(P(moved.AnglePoints[1]), (std::pair<int32_t, int32_t>{350, 100}));
  // The box follows the points.
  EXPECT_EQ(Box(moved), (std::array<int32_t, 4>{340, 30, 360, 170}));
}

TEST_F(EditView, CtrlHoldsADraggedLineEndToAnAxisOrADiagonal) {
  const ObjectHandle line = Add(Rec(vikLine, 100, 100, 200, 100));
  struct Case {
    const char* name;
    TPoint to;
  };
  const Case cases[] = {{"near horizontal", {260, 115}}, {"near vertical", {110, 200}}, {"diagonal", {250, 160}},
                        {"up and left", {40, 50}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TIMVItemRecord& r = Obj(line);
    r.X1 = r.Y1 = 100;
    r.X2 = 200;
    r.Y2 = 100;
    Select({line});
    session.clock().Advance(1000);
    Holding(VK_CONTROL, [&] {
      driver.mouseDown(*view, 200, 100);
      driver.mouseMove(*view, (200 + k.to.X) / 2, (100 + k.to.Y) / 2);
      driver.mouseMove(*view, k.to.X, k.to.Y);
      driver.mouseUp(*view, k.to.X, k.to.Y);
    });
    const TIMVItemRecord& l = Obj(line);
    const int32_t dx = std::abs(l.X2 - l.X1), dy = std::abs(l.Y2 - l.Y1);
    EXPECT_TRUE(dx == 0 || dy == 0 || dx == dy) << dx << " " << dy;
    EXPECT_EQ(l.X1, 100);
    EXPECT_EQ(l.Y1, 100);
    // The end stays near the mouse.
    EXPECT_LE(std::abs(l.X2 - k.to.X) + std::abs(l.Y2 - k.to.Y), 60);
  }
}

TEST_F(EditView, CursorsFollowTheGrips) {
  Select({a});
  struct Case {
    TPoint at;
    TCursor cursor;
  };
  const Case cases[] = {{{20, 20}, 1786}, {{60, 60}, 1786}, {{60, 20}, 1788}, {{20, 60}, 1788}, {{20, 40}, 1789},
                        {{60, 40}, 1789}, {{40, 20}, 1787}, {{40, 60}, 1787}, {{40, 40}, 1790}, {{300, 250}, 1785}};
  for (const Case& k : cases) {
    driver.hover(*view, k.at.X, k.at.Y);
    EXPECT_EQ(view->ShownCursor, k.cursor) << k.at.X << "," << k.at.Y;
  }
}

TEST_F(EditView, ObjectEventsFireForTheObjectUnderTheMouse) {
  std::vector<ObjectHandle> over, clicked;
  view->OnObjectOver = [&](TObject*, ObjectHandle h) { over.push_back(h); };
  view->OnObjectClick = [&](TObject*, ObjectHandle h) { clicked.push_back(h); };
  driver.hover(*view, 120, 30);
  Click(230, 160);
  ASSERT_FALSE(over.empty());
  EXPECT_EQ(over.front(), b);
  EXPECT_EQ(clicked, std::vector<ObjectHandle>{c});
}

// ---- Polyline points ----

struct PolylineView : VectMouse {
  ObjectHandle poly = -1;
  void SetUp() override {
    VectMouse::SetUp();
    Mode({viEditPolylinePoints});
    TIMVItemRecord r = Rec(vikPolyline, 100, 100, 200, 200);
    r.PolyPoints = {{0, 0}, {100, 0}, {100, 100}};
    r.PolyFrame = {0, 0, 100, 100};
    poly = Add(r);
    view->SelectObject(poly);
    Repaint();  // the drawing records the points' client positions
    ASSERT_EQ(Obj(poly).ScreenPoints.size(), 3u);
  }
};

TEST_F(PolylineView, CtrlReleaseDeletesAPointButKeepsTwo) {
  Holding(VK_CONTROL, [&] { Click(200, 100); });
  EXPECT_EQ(Pairs(Obj(poly).PolyPoints), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {100, 100}}));
  Repaint();
  Holding(VK_CONTROL, [&] { Click(100, 100); });
  EXPECT_EQ(Obj(poly).PolyPoints.size(), 2u);
}

TEST_F(PolylineView, DraggingAPointMovesItAndRefitsTheBox) {
  Drag(200, 100, 230, 80);
  EXPECT_EQ(Pairs(Obj(poly).PolyPoints), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {130, -20}, {100, 100}}));
  EXPECT_EQ(Box(Obj(poly)), (std::array<int32_t, 4>{100, 80, 230, 200}));
}

TEST_F(PolylineView, AClickOnASegmentInsertsAPoint) {
  Click(200, 150);
  EXPECT_EQ(Pairs(Obj(poly).PolyPoints),
            (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {100, 0}, {100, 50}, {100, 100}}));
}

TEST_F(PolylineView, ASqueezedPolylineTakesNoPoint) {
  // No width while its points have some: no frame position for a new point.
  TIMVItemRecord& r = Obj(poly);
  r.X2 = r.X1;
  Repaint();
  const std::vector<TPoint> before = Obj(poly).PolyPoints;
  Click(100, 150);
  EXPECT_EQ(Pairs(Obj(poly).PolyPoints), Pairs(before));
  EXPECT_EQ(view->InsertAfter, -1);
}

TEST_F(PolylineView, CursorsShowPointsSegmentsAndCtrl) {
  driver.hover(*view, 200, 100);
  EXPECT_EQ(view->ShownCursor, 1790);
  driver.hover(*view, 200, 150);
  EXPECT_EQ(view->ShownCursor, 1791);
  driver.keyDown(VK_CONTROL);
  driver.hover(*view, 201, 101);
  EXPECT_EQ(view->ShownCursor, 1792);
  driver.keyUp(VK_CONTROL);
  driver.hover(*view, 300, 280);
  EXPECT_EQ(view->ShownCursor, 1785);
}

// ---- Plug-ins ----

struct ProbePlugin : TIMVPluginObject {
  std::vector<std::string>* log = nullptr;
  std::unique_ptr<TIMVPluginObject> Clone() override {
    auto p = std::make_unique<ProbePlugin>();
    p->log = log;
    return p;
  }
  void MouseEnter() override { log->push_back("enter"); }
  void MouseLeave() override { log->push_back("leave"); }
  void MouseMove(TShiftState, int32_t X, int32_t) override { log->push_back("move " + std::to_string(X)); }
  void MouseDown(TMouseButton, TShiftState, int32_t, int32_t) override { log->push_back("down"); }
  void MouseUp(TMouseButton, TShiftState, int32_t, int32_t) override { log->push_back("up"); }
};

TEST_F(EditView, APluginHearsTheMouseEnterMoveAndLeave) {
  std::vector<std::string> log;
  TIMVItemRecord r = Rec(vikPlugin, 300, 100, 340, 140);
  auto plugin = std::make_unique<ProbePlugin>();
  plugin->log = &log;
  r.Plugin = std::move(plugin);
  Add(r);
  for (int32_t x : {280, 310, 320, 360}) driver.hover(*view, x, 120);
  Click(330, 120);
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "move 310", "move 320", "leave", "enter", "move 330", "down",
                                           "up"}));
}

// ---- Double click on a text ----

TEST_F(EditView, ADoubleClickOnATextEditsItAndTheMoveBeforeItsReleaseIsIgnored) {
  TIMVItemRecord t = Rec(vikText, 150, 200, 250, 230);
  t.Text = std::make_unique<std::string>("text");
  const ObjectHandle text = Add(t);
  Select({a});
  std::vector<ObjectHandle> dbl;
  view->OnObjectDblClick = [&](TObject*, ObjectHandle h) { dbl.push_back(h); };
  Click(200, 215);
  session.clock().Advance(100);
  driver.mouseDown(*view, 200, 215);
  EXPECT_EQ(view->EditedObject, text);
  // Without the pause this move would start a rubber band that drops the
  // selection.
  driver.mouseMove(*view, 120, 120);
  EXPECT_EQ(view->SelectedObjects, std::vector<ObjectHandle>{text});
  driver.mouseUp(*view, 200, 215);
  // The release leaves the editor to the user.
  EXPECT_TRUE(view->IsEditingText());
  EXPECT_TRUE(view->TextEditor->Visible());
  EXPECT_EQ(dbl, std::vector<ObjectHandle>{text});
  EXPECT_EQ(view->SelectedObjects, std::vector<ObjectHandle>{text});
  // The next move is a move again.
  driver.mouseMove(*view, 130, 130);
  EXPECT_EQ(view->LastMouse.X, 130);
}

// ---- Sharing the mouse with the view ----

TEST_F(EditView, TheLayerTakesTheLeftButtonFromTheViewsModesWhileItCreatesOrEdits) {
  view->SetMouseInteract(TIMMouseInteract{miSelect});
  // The view's modes take away the layer's creation and editing...
  EXPECT_FALSE(view->GetVectInteract().contains(viEditObjects));
  Drag(150, 100, 250, 130);
  EXPECT_TRUE(view->Selected);
  view->DeSelect();
  // ...and a creation set afterwards takes the left button.
  Mode({viCreateBox});
  const int32_t before = view->ObjectCount();
  Drag(150, 100, 250, 130);
  EXPECT_EQ(view->ObjectCount(), before + 1);
  EXPECT_FALSE(view->Selected);
  // Measuring alone leaves the gesture to the view.
  Mode({viMeasureArea});
  Drag(150, 100, 250, 130);
  EXPECT_TRUE(view->Selected);
  EXPECT_EQ(view->ObjectCount(), before + 1);
}

}  // namespace

namespace {

// While the view draws a polygon selection the layer tells the measuring
// where the mouse is: the open polygon's last edge runs to it.
TEST_F(EditView, ThePerimeterOfAnOpenPolygonRunsToTheMouse) {
  view->SetMouseInteract(TIMMouseInteract{miSelectPolygon});
  Mode({viMeasurePerimeter});
  Click(10, 10);
  Click(110, 10);
  driver.hover(*view, 110, 60);
  EXPECT_TRUE(view->BuildingPolygon);
  EXPECT_DOUBLE_EQ(view->SelectionPerimeter(), 150.0);
  driver.hover(*view, 50, 10);
  EXPECT_DOUBLE_EQ(view->SelectionPerimeter(), 160.0);
  session.clock().Advance(1000);
  driver.doubleClick(*view, 50, 10);  // closes it
  driver.hover(*view, 200, 200);
  EXPECT_FALSE(view->BuildingPolygon);
}

}  // namespace

}  // namespace vect_mouse_edit_test
