// The drop-down list as a user works it through the test driver: opened by a
// click or a key, an item chosen by a click or Enter, closed without a
// choice by Escape, a second click or the focus leaving.
#include "platform/ui/combobox.h"

#include <gtest/gtest.h>

#include "platform/ui/edit.h"
#include "platform/ui/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace combobox_test {

namespace {

constexpr uint16_t kVkF4 = 0x73;

struct ComboRig {
  Session session;
  Driver driver{session};
  TForm& form = session.hostForm(300, 300);
  TComboBox* combo = TComponent::CreateOwned<TComboBox>(form);
  TEdit* below = TComponent::CreateOwned<TEdit>(form);
  std::vector<std::string> log;

  ComboRig() {
    combo->SetBounds(20, 20, 120, 21);
    combo->SetParent(&form);
    // A control under the drop-down: the open list must lie above it.
    below->SetBounds(20, 50, 120, 21);
    below->SetParent(&form);
    for (const char* item : {"B/W", "16", "256", "65536", "16M"}) combo->Items.Add(item);
    combo->SetItemIndex(2);
    combo->OnClick = [this](TObject*) { log.push_back("click " + combo->Text()); };
    combo->OnChange = [this](TObject*) { log.push_back("change " + combo->Text()); };
    session.pump();
  }
  // The centre of an item of the open list, in the list's client coordinates.
  TPoint itemPoint(int32_t index) {
    TComboListBox* list = combo->DropList();
    const int32_t h = combo->ItemHeight();
    return TPoint{list->ClientWidth() / 2, (index - list->TopIndex) * h + h / 2};
  }
};

TEST(ComboBox, ClickOpensTheListAndAClickOnAnItemChoosesIt) {
  ComboRig r;
  r.driver.click(*r.combo, 10, 5);
  ASSERT_TRUE(r.combo->DroppedDown());
  TComboListBox* list = r.combo->DropList();
  EXPECT_TRUE(r.combo->Focused());
  EXPECT_EQ(list->HotIndex, 2);
  // Below the box, on the form, on top of the edit it covers.
  EXPECT_EQ(list->Parent(), &r.form);
  EXPECT_EQ(list->Top(), r.combo->Top() + r.combo->Height());
  EXPECT_EQ(list->Height(), 5 * r.combo->ItemHeight() + 2);
  const TPoint p = r.itemPoint(4);
  EXPECT_EQ(WindowFromPoint(list->ClientToScreen(p)), list->WindowHandle());

  r.driver.hover(*list, p.X, p.Y);
  EXPECT_EQ(list->HotIndex, 4);
  r.driver.click(*list, p.X, p.Y);
  EXPECT_FALSE(r.combo->DroppedDown());
  EXPECT_EQ(r.combo->ItemIndex(), 4);
  EXPECT_EQ(r.log, (std::vector<std::string>{"click 16M", "change 16M"}));
  // The closed list is gone once the messages have run.
  r.session.pump();
  EXPECT_EQ(r.form.ControlCount(), 2);
}

TEST(ComboBox, KeysOpenMoveChooseAndEscapeCloses) {
  ComboRig r;
  r.combo->SetFocus();
  r.driver.key(VK_DOWN, ssAlt);
  ASSERT_TRUE(r.combo->DroppedDown());
  r.driver.key(VK_UP);
  r.driver.key(VK_UP);
  EXPECT_EQ(r.combo->DropList()->HotIndex, 0);
  EXPECT_TRUE(r.log.empty());  // moving in the open list chooses nothing yet
  r.driver.key(VK_ESCAPE);
  EXPECT_FALSE(r.combo->DroppedDown());
  EXPECT_EQ(r.combo->ItemIndex(), 2);
  EXPECT_TRUE(r.log.empty());

  r.driver.key(kVkF4);
  r.driver.key(VK_END);
  r.driver.key(VK_RETURN);
  EXPECT_FALSE(r.combo->DroppedDown());
  EXPECT_EQ(r.combo->ItemIndex(), 4);
  EXPECT_EQ(r.log, (std::vector<std::string>{"click 16M", "change 16M"}));

  // On the closed box the arrows choose at once; past the ends nothing.
  r.log.clear();
  r.driver.key(VK_DOWN);
  r.driver.key(VK_UP);
  EXPECT_EQ(r.combo->ItemIndex(), 3);
  EXPECT_EQ(r.log, (std::vector<std::string>{"click 65536", "change 65536"}));
}

TEST(ComboBox, ATypedCharacterChoosesTheNextItemBeginningWithIt) {
  ComboRig r;
  r.combo->Items.Add("256 gray");
  r.combo->SetFocus();
  r.driver.type("2");  // from "256" (index 2) on: the next one
  EXPECT_EQ(r.combo->ItemIndex(), 5);
  r.driver.type("2");  // round to the start
  EXPECT_EQ(r.combo->ItemIndex(), 2);
  r.driver.type("b");  // letter case ignored
  EXPECT_EQ(r.combo->ItemIndex(), 0);
  r.driver.type("x");
  EXPECT_EQ(r.combo->ItemIndex(), 0);
  EXPECT_EQ(r.log, (std::vector<std::string>{"click 256 gray", "change 256 gray", "click 256", "change 256",
                                             "click B/W", "change B/W"}));
  r.log.clear();
  r.driver.key(kVkF4);
  r.driver.type("6");
  EXPECT_EQ(r.combo->DropList()->HotIndex, 3);
  EXPECT_TRUE(r.log.empty());
}

TEST(ComboBox, TheListClosesWithoutAChoiceOnASecondClickOrWhenTheFocusLeaves) {
  ComboRig r;
  r.driver.click(*r.combo, 10, 5);
  r.driver.click(*r.combo, 10, 5);
  EXPECT_FALSE(r.combo->DroppedDown());
  r.driver.click(*r.combo, 10, 5);
  ASSERT_TRUE(r.combo->DroppedDown());
  r.below->SetFocus();
  EXPECT_FALSE(r.combo->DroppedDown());
  EXPECT_TRUE(r.log.empty());
  EXPECT_EQ(r.combo->ItemIndex(), 2);
}

TEST(ComboBox, ItemIndexOutsideTheListChoosesNothing) {
  ComboRig r;
  r.combo->SetItemIndex(7);
  EXPECT_EQ(r.combo->ItemIndex(), -1);
  EXPECT_EQ(r.combo->Text(), "");
  r.combo->SetItemIndex(4);
  r.combo->Items.Delete(4);  // the list shrank under the index
  EXPECT_EQ(r.combo->ItemIndex(), -1);
  EXPECT_TRUE(r.log.empty());
}

TEST(ComboBox, FreeingTheBoxWithItsListOpenOrClosingIsSafe) {
  {
    ComboRig r;
    r.driver.click(*r.combo, 10, 5);
    ASSERT_TRUE(r.combo->DroppedDown());
    r.form.RemoveComponent(r.combo).reset();
    r.session.pump();
    EXPECT_EQ(r.form.ControlCount(), 1);
  }
  {
    // A choice frees the box from its handler while a mouse move for the
    // closing list is still queued.
    ComboRig r;
    r.combo->OnChange = [&r](TObject*) { r.combo->Release(); };
    r.driver.click(*r.combo, 10, 5);
    TComboListBox* list = r.combo->DropList();
    const TPoint p = r.itemPoint(0);
    const TPoint screen = list->ClientToScreen(p);
    InputMouseButton(mbLeft, true, screen.X, screen.Y);
    InputMouseButton(mbLeft, false, screen.X, screen.Y);
    InputMouseMove(screen.X, screen.Y + 1);
    r.session.pump();
    r.session.pump();
    EXPECT_EQ(r.form.ControlCount(), 1);
  }
}

}  // namespace

}  // namespace combobox_test
