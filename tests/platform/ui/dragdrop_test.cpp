// Drag and drop between controls: an automatic drag dropped on a control
// that accepts and refused by one that does not, the cursor on the way, a
// manual drag that waits for its threshold, and Escape.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace dragdrop_test {

namespace {

std::string Name(TObject* o) {
  if (o == nullptr) return "nil";
  auto* c = dynamic_cast<TControl*>(o);
  return c ? c->Name : "object";
}

struct DragForm {
  Session session;
  Driver driver{session};
  std::vector<std::string> log;  // the controls' messages (not checked)
  std::vector<std::string> events;
  TForm& form = session.hostForm(400, 200);
  LogControl source{log, "s"};
  LogControl accepting{log, "a"};
  LogControl refusing{log, "r"};
  DragForm() {
    source.Name = "source";
    accepting.Name = "accepting";
    refusing.Name = "refusing";
    source.SetBounds(10, 10, 80, 80);
    accepting.SetBounds(150, 10, 80, 80);
    refusing.SetBounds(290, 10, 80, 80);
    for (LogControl* c : {&source, &accepting, &refusing}) c->SetParent(&form);
    source.DragMode = dmAutomatic;
    source.DragCursor = crHandPoint;
    source.OnStartDrag = [this](TObject* sender, TDragObject*&) { events.push_back("start " + Name(sender)); };
    source.OnEndDrag = [this](TObject*, TObject* target, int32_t x, int32_t y) {
      events.push_back("end " + Name(target) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    accepting.OnDragOver = [this](TObject*, TObject* src, int32_t x, int32_t y, TDragState state, bool& accept) {
      events.push_back("over accepting " + std::to_string(state) + " " + std::to_string(x) + "," + std::to_string(y));
      accept = Name(src) == "source";
    };
    refusing.OnDragOver = [this](TObject*, TObject*, int32_t, int32_t, TDragState state, bool& accept) {
      events.push_back("over refusing " + std::to_string(state));
      accept = false;
    };
    for (LogControl* c : {&accepting, &refusing})
      c->OnDragDrop = [this](TObject* sender, TObject* src, int32_t x, int32_t y) {
        events.push_back("drop on " + Name(sender) + " from " + Name(src) + " " + std::to_string(x) + "," +
                         std::to_string(y));
      };
    source.OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { events.push_back("down"); };
    source.OnClick = [this](TObject*) { events.push_back("click"); };
    session.pump();
  }
  HCURSOR Shown() { return GetCursor(); }
};

TEST(DragDrop, RefusedByOneControlAndDroppedOnAnother) {
  DragForm f;
  f.driver.mouseDown(f.source, 40, 40);
  EXPECT_TRUE(f.source.Dragging());
  f.driver.mouseMove(f.refusing, 20, 20);
  EXPECT_EQ(f.Shown(), Screen().Cursors(crNoDrop));
  EXPECT_EQ(DragTarget(), &f.refusing);
  EXPECT_FALSE(DragAccepted());
  f.driver.mouseMove(f.accepting, 30, 25);
  EXPECT_EQ(f.Shown(), Screen().Cursors(crHandPoint));
  f.driver.mouseMove(f.accepting, 31, 26);
  f.driver.mouseUp(f.accepting, 31, 26);
  EXPECT_FALSE(f.source.Dragging());
  EXPECT_EQ(f.events, (std::vector<std::string>{
                          "start source", "over refusing 0", "over refusing 1", "over accepting 0 30,25",
                          "over accepting 2 31,26", "over accepting 2 31,26", "drop on accepting from source 31,26",
                          "end accepting 31,26"}));

  // Released over the refusing control: no drop, the source hears of no
  // target.
  f.events.clear();
  f.driver.mouseDown(f.source, 40, 40);
  f.driver.mouseMove(f.refusing, 5, 5);
  f.driver.mouseUp(f.refusing, 5, 5);
  EXPECT_EQ(f.events, (std::vector<std::string>{"start source", "over refusing 0", "over refusing 2",
                                                "over refusing 1", "end nil 0,0"}));
}

// A manual drag with a threshold: a click stays a click; moving far enough
// starts the drag; Escape cancels it.
TEST(DragDrop, ManualDragWaitsForTheThresholdAndEscapeCancels) {
  DragForm f;
  f.source.DragMode = dmManual;
  f.source.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    f.events.push_back("down");
    f.source.BeginDrag(false, 10);
  };
  f.source.SetFocus();
  f.driver.mouseDown(f.source, 40, 40);
  f.driver.mouseMove(f.source, 48, 45);
  EXPECT_EQ(DragTarget(), nullptr);
  f.driver.mouseUp(f.source, 48, 45);
  EXPECT_EQ(f.events, (std::vector<std::string>{"down", "start source", "end nil 0,0", "click"}));

  f.events.clear();
  f.driver.mouseDown(f.source, 40, 40);
  f.driver.mouseMove(f.source, 51, 40);
  EXPECT_EQ(DragTarget(), &f.source);
  f.driver.mouseMove(f.accepting, 10, 10);
  EXPECT_TRUE(DragAccepted());
  f.driver.key(VK_ESCAPE);
  EXPECT_FALSE(f.source.Dragging());
  EXPECT_EQ(f.events, (std::vector<std::string>{"down", "start source", "over accepting 0 10,10", "over accepting 1 10,10",
                                                "end nil 0,0"}));
  f.driver.mouseUp(f.accepting, 10, 10);
}

// A drag object of the program's own is what the targets see.
TEST(DragDrop, TheStartDragObjectIsTheSource) {
  DragForm f;
  TDragObject object;
  TObject* seen = nullptr;
  f.source.OnStartDrag = [&](TObject*, TDragObject*& obj) { obj = &object; };
  f.refusing.OnDragOver = [&](TObject*, TObject* src, int32_t, int32_t, TDragState, bool& accept) {
    seen = src;
    accept = true;
  };
  f.driver.mouseDown(f.source, 40, 40);
  f.driver.mouseMove(f.refusing, 20, 20);
  f.driver.mouseUp(f.refusing, 20, 20);
  EXPECT_EQ(seen, &object);
  EXPECT_EQ(f.events.back(), "end refusing 20,20");
}

}  // namespace

}  // namespace dragdrop_test
