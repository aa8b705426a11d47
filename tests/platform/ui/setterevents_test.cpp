// The setter-event table of setterevents.h, row by row, as recorded event
// logs: what a program's setter fires and what a user's action fires.
#include "platform/ui/setterevents.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/combobox.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/edit.h"
#include "platform/ui/input.h"
#include "platform/ui/stdctrls.h"
#include "tests/platform/ui/ui_test_support.h"

namespace setterevents_test {

namespace {

// One control of each kind on a shown form, every event written to `log`.
struct Rig {
  Session session;
  Driver driver{session};
  TForm& form = session.hostForm(500, 400);
  std::vector<std::string> log;
  TEdit* edit = TComponent::CreateOwned<TEdit>(form);
  TEdit* buddy = TComponent::CreateOwned<TEdit>(form);
  TTrackBar* track = TComponent::CreateOwned<TTrackBar>(form);
  TComboBox* combo = TComponent::CreateOwned<TComboBox>(form);
  TUpDown* updown = TComponent::CreateOwned<TUpDown>(form);
  TPageControl* pages = TComponent::CreateOwned<TPageControl>(form);
  TTabSheet* sheetA = TComponent::CreateOwned<TTabSheet>(form);
  TTabSheet* sheetB = TComponent::CreateOwned<TTabSheet>(form);
  TCheckBox* check = TComponent::CreateOwned<TCheckBox>(form);

  Rig() {
    edit->SetBounds(10, 10, 120, 21);
    edit->SetParent(&form);
    buddy->SetBounds(150, 10, 80, 21);
    buddy->SetParent(&form);
    track->SetBounds(10, 40, 150, 45);
    track->SetParent(&form);
    track->SetRange(0, 100);
    combo->SetBounds(10, 100, 120, 21);
    combo->SetParent(&form);
    for (const char* item : {"one", "two", "three"}) combo->Items.Add(item);
    updown->SetParent(&form);
    updown->SetMax(5000);
    updown->SetAssociate(buddy);
    pages->SetBounds(200, 100, 250, 200);
    pages->SetParent(&form);
    sheetA->SetCaption("First");
    sheetA->SetPageControl(pages);
    sheetB->SetCaption("Second");
    sheetB->SetPageControl(pages);
    check->SetBounds(10, 300, 120, 17);
    check->SetParent(&form);
    session.pump();
    // Events from here on.
    edit->OnChange = [this](TObject*) { log.push_back("edit.OnChange " + edit->Text()); };
    buddy->OnChange = [this](TObject*) { log.push_back("buddy.OnChange " + buddy->Text()); };
    track->OnChange = [this](TObject*) { log.push_back("track.OnChange " + std::to_string(track->Position())); };
    combo->OnChange = [this](TObject*) { log.push_back("combo.OnChange " + combo->Text()); };
    combo->OnClick = [this](TObject*) { log.push_back("combo.OnClick " + combo->Text()); };
    updown->OnChanging = [this](TObject*, bool&) { log.push_back("updown.OnChanging"); };
    updown->OnClick = [this](TObject*, TUDBtnType b) { log.push_back(b == btNext ? "updown.OnClick next" : "updown.OnClick prev"); };
    pages->OnChanging = [this](TObject*, bool&) { log.push_back("pages.OnChanging " + pages->ActivePage()->Caption()); };
    pages->OnChange = [this](TObject*) { log.push_back("pages.OnChange " + pages->ActivePage()->Caption()); };
    check->OnClick = [this](TObject*) { log.push_back(std::string("check.OnClick ") + (check->Checked() ? "on" : "off")); };
  }

  TPoint TabCentre(int32_t tab) {
    const TRect r = pages->TabRects().at(static_cast<size_t>(tab));
    return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
};

struct Row {
  const char* name;
  std::function<void(Rig&)> act;
  std::vector<std::string> expected;
};

TEST(SetterEvents, EachSetterFiresWhatTheTableSays) {
  using V = std::vector<std::string>;
  const std::vector<Row> rows = {
      {"edit text, a different one", [](Rig& r) { r.edit->SetText("abc"); }, V{"edit.OnChange abc"}},
      {"edit text, the same one",
       [](Rig& r) {
         r.edit->SetText("abc");
         r.log.clear();
         r.edit->SetText("abc");
       },
       V{}},
      {"edit selected text", [](Rig& r) { r.edit->SetSelText("x"); }, V{"edit.OnChange x"}},
      {"edit undo",
       [](Rig& r) {
         r.edit->SetSelText("x");
         r.log.clear();
         r.edit->Perform(WM_UNDO, 0, 0);
       },
       V{"edit.OnChange "}},
      {"edit typed", [](Rig& r) { r.edit->SetFocus(); r.driver.type("hi"); }, V{"edit.OnChange h", "edit.OnChange hi"}},
      {"track position, another value", [](Rig& r) { r.track->SetPosition(30); }, V{"track.OnChange 30"}},
      {"track position, the same value", [](Rig& r) { r.track->SetPosition(0); }, V{}},
      {"track position past Max is clamped", [](Rig& r) { r.track->SetPosition(250); }, V{"track.OnChange 100"}},
      {"track range that moves the position",
       [](Rig& r) {
         r.track->SetPosition(80);
         r.log.clear();
         r.track->SetMax(50);
       },
       V{"track.OnChange 50"}},
      {"track range that keeps the position", [](Rig& r) { r.track->SetMax(60); }, V{}},
      {"track moved by a key",
       [](Rig& r) {
         r.track->SetFocus();
         r.driver.key(VK_RIGHT);
       },
       V{"track.OnChange 1"}},
      {"check box, a different value", [](Rig& r) { r.check->SetChecked(true); }, V{"check.OnClick on"}},
      {"check box, the same value", [](Rig& r) { r.check->SetChecked(false); }, V{}},
      {"combo index", [](Rig& r) { r.combo->SetItemIndex(2); }, V{}},
      {"combo user choice",
       [](Rig& r) {
         r.combo->SetFocus();
         r.driver.key(VK_DOWN);
       },
       V{"combo.OnClick one", "combo.OnChange one"}},
      {"combo user choice of the current item",
       [](Rig& r) {
         r.combo->SetItemIndex(0);
         r.combo->SetFocus();
         r.driver.key(VK_HOME);
       },
       V{}},
      {"up-down position sets the associate", [](Rig& r) { r.updown->SetPosition(1234); }, V{"buddy.OnChange 1,234"}},
      {"up-down user click",
       [](Rig& r) { r.driver.click(*r.updown, 3, 2); },
       V{"updown.OnChanging", "buddy.OnChange 1", "updown.OnClick next"}},
      {"page control active page", [](Rig& r) { r.pages->SetActivePage(r.sheetB); }, V{}},
      {"page control tab hidden", [](Rig& r) { r.sheetA->SetTabVisible(false); }, V{}},
      {"tab caption", [](Rig& r) { r.sheetA->SetCaption("Other"); }, V{}},
      {"page control user tab click",
       [](Rig& r) {
         const TPoint p = r.TabCentre(1);
         r.driver.click(*r.pages, p.X, p.Y);
       },
       V{"pages.OnChanging First", "pages.OnChange Second"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Rig rig;
    row.act(rig);
    EXPECT_EQ(rig.log, row.expected);
  }
}

}  // namespace

}  // namespace setterevents_test
