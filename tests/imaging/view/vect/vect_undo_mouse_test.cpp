// Undo steps of mouse gestures: the step saved at each press is dropped at
// the release when the gesture changed nothing, in the control's own list
// and in the processing component's list; the steps of multi-click
// creations; a limit of 0.
#include <string>

#include "imaging/model/proc/imagingproc.h"
#include "tests/imaging/view/vect/vect_mouse_fixture.h"

namespace vect_undo_mouse_test {

namespace {

struct UndoView : VectMouse {
  ObjectHandle box = -1;
  int saves = 0;
  void SetUp() override {
    VectMouse::SetUp();
    Mode({viEditObjects});
    box = Add(Rec(vikBox, 20, 20, 60, 60));
    view->ObjAutoUndo = true;
    view->SetOnSaveUndo([this](TObject*, TIMUndoSource s) {
      if (s == imuObject) ++saves;
    });
    Repaint();
  }
  // The objects a step holds, read back by a second control.
  struct Step {
    int32_t count = 0;
    std::array<int32_t, 4> first{};
    std::vector<uint8_t> kinds;
  };
  static Step Read(TMemoryStream& m) {
    TImagingVect other;
    m.SetPosition(0);
    EXPECT_TRUE(other.LoadObjectsFromStream(m));
    Step s;
    s.count = other.ObjectCount();
    if (s.count > 0) s.first = Box(*other.GetRecord(0));
    for (int32_t i = 0; i < s.count; ++i) s.kinds.push_back(other.GetRecord(i)->Kind);
    return s;
  }
  Step Newest() { return Read(*view->ObjUndoList.back()); }
};

TEST_F(UndoView, AClickThatChangesNothingLeavesAFullListAsItWas) {
  Drag(40, 40, 50, 40);
  ASSERT_EQ(view->ObjUndoList.size(), 1u);
  TMemoryStream* kept = view->ObjUndoList.back().get();
  // The press saves a step and pushes the kept one out of the full list;
  // the release drops its own step and gives the kept one back.
  Click(300, 250);
  ASSERT_EQ(view->ObjUndoList.size(), 1u);
  EXPECT_EQ(view->ObjUndoList.back().get(), kept);
  EXPECT_EQ(Newest().first, (std::array<int32_t, 4>{20, 20, 60, 60}));
  EXPECT_EQ(saves, 2);
}

TEST_F(UndoView, AMoveKeepsItsStepAndTheNextMoveReplacesIt) {
  Drag(40, 40, 50, 40);
  ASSERT_EQ(view->ObjUndoList.size(), 1u);
  EXPECT_EQ(Newest().first, (std::array<int32_t, 4>{20, 20, 60, 60}));
  Drag(50, 40, 60, 40);
  ASSERT_EQ(view->ObjUndoList.size(), 1u);
  EXPECT_EQ(Newest().first, (std::array<int32_t, 4>{30, 20, 70, 60}));
  EXPECT_EQ(Box(Obj(box)), (std::array<int32_t, 4>{40, 20, 80, 60}));
}

TEST_F(UndoView, LimitZeroSavesNothingAndTakesNothingAway) {
  view->ObjUndoLimit = 0;
  Drag(40, 40, 50, 40);
  EXPECT_TRUE(view->ObjUndoList.empty());
  EXPECT_EQ(saves, 0);
  // A step kept under a higher limit is not taken by a press that saved
  // nothing.
  view->ObjUndoLimit = 2;
  Drag(50, 40, 60, 40);
  view->ObjUndoLimit = 0;
  Click(300, 250);
  ASSERT_EQ(view->ObjUndoList.size(), 1u);
  EXPECT_EQ(Newest().first, (std::array<int32_t, 4>{30, 20, 70, 60}));
}

TEST_F(UndoView, SharedModeTakesOnlyTheNewestObjectEntryAway) {
  view->ObjUndoMode = imumShared;
  TImagingProc& proc = view->GetProcComponent();
  proc.UndoLimit = 10;
  proc.SaveUndo(imuObject);
  // An image step made while the gesture runs, after the press's step.
  bool imageSaved = false;
  view->SetOnSaveUndo([&](TObject*, TIMUndoSource s) {
    if (s == imuObject && !imageSaved) {
      imageSaved = true;
      proc.SaveUndo(imuImage);
    }
  });
  Click(300, 250);
  ASSERT_TRUE(imageSaved);
  ASSERT_EQ(proc.UndoEntryCount(), 2);
  EXPECT_EQ(proc.UndoSourceAt(0), imuObject);
  EXPECT_EQ(proc.UndoSourceAt(1), imuImage);
  // A move keeps its entry.
  Drag(40, 40, 50, 40);
  EXPECT_EQ(proc.UndoEntryCount(), 3);
  EXPECT_EQ(proc.UndoSourceAt(2), imuObject);
}

TEST_F(UndoView, MultiClickCreationsKeepTheStepOfTheirFirstPress) {
  struct Case {
    const char* name;
    int32_t limit;
    TIMVInteractionItems mode;
  };
  const Case cases[] = {{"polyline, limit 1", 1, viCreatePolyline},
                        {"polyline, limit 5", 5, viCreatePolyline},
                        {"angle, limit 1", 1, viCreateAngle},
                        {"angle, limit 5", 5, viCreateAngle}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    view->ClearObjUndo();
    view->ObjUndoLimit = k.limit;
    Mode({k.mode});
    const int32_t before = view->ObjectCount();
    Click(100, 100);
    Click(200, 100);
    if (k.mode == viCreatePolyline) {
      session.clock().Advance(1000);
      driver.doubleClick(*view, 150, 150);
    } else {
      Click(200, 150);
    }
    ASSERT_EQ(view->ObjectCount(), before + 1);
    ASSERT_EQ(view->ObjUndoList.size(), 1u);
    // The step holds the objects from before the first click.
    EXPECT_EQ(Newest().count, before);
  }
}

TEST_F(UndoView, EditingPolylinePointsKeepsTheirSteps) {
  TIMVItemRecord r = Rec(vikPolyline, 100, 100, 200, 200);
  r.PolyPoints = {{0, 0}, {100, 0}, {100, 100}};
  r.PolyFrame = {0, 0, 100, 100};
  const ObjectHandle poly = Add(r);
  view->DeselectAll();
  view->SelectObject(poly);
  Mode({viEditPolylinePoints});
  Repaint();
  struct Case {
    const char* name;
    bool ctrl;
    TPoint from, to;
    size_t points;
  };
  const Case cases[] = {{"a dragged point", false, {200, 100}, {220, 90}, 3},
                        {"an inserted point", false, {160, 95}, {160, 95}, 4},
                        {"a deleted point", true, {160, 95}, {160, 95}, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Repaint();
    view->ClearObjUndo();
    const size_t before = Obj(poly).PolyPoints.size();
    auto gesture = [&] { Drag(k.from.X, k.from.Y, k.to.X, k.to.Y, k.from.X == k.to.X ? 0 : 3); };
    if (k.ctrl)
      Holding(VK_CONTROL, gesture);
    else
      gesture();
    EXPECT_EQ(Obj(poly).PolyPoints.size(), k.points);
    ASSERT_EQ(view->ObjUndoList.size(), 1u);
    const Step s = Newest();
    ASSERT_EQ(s.kinds.size(), 2u);
    TImagingVect other;
    view->ObjUndoList.back()->SetPosition(0);
    ASSERT_TRUE(other.LoadObjectsFromStream(*view->ObjUndoList.back()));
    EXPECT_EQ(other.GetRecord(1)->PolyPoints.size(), before);
  }
}

}  // namespace

}  // namespace vect_undo_mouse_test
