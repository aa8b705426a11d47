// Event handlers that add and remove objects while the control is in the
// middle of a paint, a mouse gesture or a text edit: the records the control
// is working on must stay where they are (the sanitizer build sees any use of
// freed memory), and the control stays consistent afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/imaging/view/vect/vect_textedit_fixture.h"

namespace vect_events_churn_test {

namespace {

// What every handler does on each call.
enum class Churn {
  Grow,          // appends until the table has to find more room
  GrowAndClear,  // the same, and every third call clears all objects
  GrowAndRemove  // the same, and every call removes the newest object
};

struct ChurnCase {
  const char* name;
  Churn churn;
};

const ChurnCase kChurnCases[] = {
    {"Grow", Churn::Grow},
    {"GrowAndClear", Churn::GrowAndClear},
    {"GrowAndRemove", Churn::GrowAndRemove},
};

class VectEventsChurn : public VectEdit, public ::testing::WithParamInterface<ChurnCase> {
 protected:
  static constexpr int kRounds = 6;
  int calls = 0;
  bool inside = false;

  void ChurnOnce() {
    // A handler that itself makes the control fire events is not entered
    // again: one level of churn per event is enough to move everything.
    // A few rounds are enough: each moves every record the control holds,
    // and every later paint draws all the objects added.
    if (inside || calls >= kRounds) return;
    inside = true;
    ++calls;
    TIMVItemRecord box = Rec(vikBox, 1, 1, 3, 3);
    const size_t room = view->ObjectCapacity();
    while (view->ObjectCapacity() == room) view->AppendObject(box);
    if (GetParam().churn == Churn::GrowAndClear && calls % 3 == 0) view->ClearObjects();
    if (GetParam().churn == Churn::GrowAndRemove && view->ObjectCount() > 0)
      view->RemoveObject(view->ObjectCount() - 1);
    inside = false;
  }

  // Every event; the drawing events only when asked, so that the rounds of
  // a gesture or an edit are not all spent by the paints in between.
  void HookEveryEvent(bool drawing) {
    auto notify = [this](TObject*) { ChurnOnce(); };
    auto handle = [this](TObject*, ObjectHandle) { ChurnOnce(); };
    view->OnSelectObject = notify;
    view->OnUserSelectObject = handle;
    view->OnUserDeselectObject = handle;
    view->OnMeasureHint = [this](TObject*, std::string&, double) { ChurnOnce(); };
    view->OnVectorialChanged = notify;
    view->OnBeforeVectorialChanged = notify;
    view->OnDragLenEnd = [this](TObject*, double) { ChurnOnce(); };
    view->OnNewObject = handle;
    view->OnObjectMoveResize = [this](TObject*, ObjectHandle, int32_t, int32_t&, int32_t&) { ChurnOnce(); };
    view->OnObjectClick = handle;
    view->OnObjectDblClick = handle;
    view->OnObjectOver = handle;
    view->OnTextKeyDown = [this](TObject*, uint16_t&, TShiftState) { ChurnOnce(); };
    view->OnActivateTextEdit = notify;
    view->OnDeactivateTextEdit = notify;
    if (!drawing) return;
    view->OnBeforeDrawObject = [this](TObject*, ObjectHandle, TBitmap&, const TRect&, bool, bool&) { ChurnOnce(); };
    view->OnAfterDrawObject = [this](TObject*, ObjectHandle, TBitmap&, const TRect&, bool, bool&) { ChurnOnce(); };
  }

  // Objects of the kinds whose drawing and editing take the longest paths:
  // a half-transparent text (the work bitmap), a shadowed box, a polyline.
  void AddObjects() {
    AddText("Hello", 10, 10, 60, 22);
    view->GetRecord(kHandleNewest)->Transparency = 128;
    TIMVItemRecord box = Rec(vikBox, 20, 30, 60, 60);
    box.Shadow = std::make_unique<TIMVSoftShadow>();
    box.Shadow->Enabled = 1;
    view->AppendObject(box);
    TIMVItemRecord poly = Rec(vikPolyline, 5, 5, 40, 40);
    poly.PolyPoints = {{0, 0}, {10, 5}, {3, 10}};
    poly.PolyFrame = {0, 0, 10, 10};
    view->AppendObject(poly);
  }

  // Every handle the control keeps names an object.
  void ExpectConsistent() {
    for (ObjectHandle h : view->DrawOrder) {
      EXPECT_GE(h, 0);
      EXPECT_LT(h, view->ObjectCount());
    }
    for (ObjectHandle h : view->SelectedObjects) EXPECT_LT(h, view->ObjectCount());
    EXPECT_LT(view->EditedObject, view->ObjectCount());
    EXPECT_EQ(view->ObjectTable.RetiredCount(), 0u) << "cleared records are freed once the handling ends";
    view->Update();
    session.pump();
  }
};

TEST_P(VectEventsChurn, DuringAPaint) {
  Show();
  AddObjects();
  view->SelectObject(1);
  HookEveryEvent(true);
  view->Update();
  session.pump();
  EXPECT_GT(calls, 0);
  ExpectConsistent();
}

TEST_P(VectEventsChurn, DuringAMouseGesture) {
  Show();
  AddObjects();
  HookEveryEvent(false);
  view->SetVectInteract({viEditObjects});
  // The box's middle at the image offset: pressed, dragged, released; then
  // a new box is drawn and a ruler measured.
  const int32_t x = view->ImageToScreenX(40), y = view->ImageToScreenY(45);
  session.clock().Advance(1000);
  driver.mouseDown(*view, x, y);
  for (int i = 1; i <= 4; ++i) driver.mouseMove(*view, x + 5 * i, y + 3 * i);
  driver.mouseUp(*view, x + 20, y + 12);
  session.clock().Advance(1000);
  driver.doubleClick(*view, view->ImageToScreenX(30), view->ImageToScreenY(15));
  view->CancelInteraction();
  view->SetVectInteract({viCreateBox});
  session.clock().Advance(1000);
  driver.mouseDown(*view, x - 20, y - 20);
  driver.mouseMove(*view, x, y);
  driver.mouseUp(*view, x + 5, y + 5);
  view->SetVectInteract({viMeasureLength});
  session.clock().Advance(1000);
  driver.mouseDown(*view, x - 20, y - 20);
  driver.mouseMove(*view, x, y);
  driver.mouseUp(*view, x, y);
  EXPECT_GT(calls, 0);
  ExpectConsistent();
}

TEST_P(VectEventsChurn, DuringATextEdit) {
  Show();
  AddObjects();
  view->SelectObject(0);
  HookEveryEvent(false);
  driver.key(kKeyF2);
  session.pump();
  driver.type("abc");
  driver.key(VK_BACK);
  driver.key(VK_RETURN);
  session.pump();
  // Once more with a memo, which lends its text to the editor.
  const ObjectHandle memo = AddMemo("memo", {}, {});
  view->DeselectAll();
  view->SelectObject(memo);
  driver.key(kKeyF2);
  session.pump();
  driver.type("xy");
  driver.key(VK_ESCAPE);
  session.pump();
  EXPECT_GT(calls, 0);
  ExpectConsistent();
}

INSTANTIATE_TEST_SUITE_P(Handlers, VectEventsChurn, ::testing::ValuesIn(kChurnCases), CaseName());

}  // namespace

}  // namespace vect_events_churn_test
