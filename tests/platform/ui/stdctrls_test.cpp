// The standard controls: which property changes fire events, what a user's
// mouse and keys do to them, and their plain look on their own surfaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"
#include "platform/ui/stdctrls.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

TEST(StdCtrlsEvents, CheckBoxCheckedFiresOnClickOnlyOnAChange) {
  Session session;
  TForm& form = session.hostForm(200, 100);
  TCheckBox box;
  box.SetParent(&form);
  std::vector<std::string> log;
  box.OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, &box);
    log.push_back(std::string("click ") + (box.Checked() ? "on" : "off"));
  };
  box.SetChecked(false);  // no change
  box.SetChecked(true);
  box.SetChecked(true);  // no change
  box.SetState(cbGrayed);
  box.SetChecked(false);
  EXPECT_EQ(log, (std::vector<std::string>{"click on", "click off", "click off"}));
}

TEST(StdCtrlsEvents, CaptionChangesFireNothing) {
  Session session;
  TForm& form = session.hostForm(200, 100);
  TButton button;
  TLabel label;
  TCheckBox box;
  TGroupBox group;
  int clicks = 0;
  for (TCaptionControl* c : std::initializer_list<TCaptionControl*>{&button, &label, &box, &group}) {
    c->SetParent(&form);
    c->OnClick = [&](TObject*) { ++clicks; };
    c->SetCaption("&New");
    EXPECT_EQ(c->Caption(), "&New");
  }
  EXPECT_EQ(clicks, 0);
}

TEST(StdCtrlsUser, CheckBoxTogglesOnClickAndSpaceAndCyclesThroughGrayedWhenAllowed) {
  Session session;
  Driver driver(session);
  TForm& form = session.hostForm(200, 100);
  TCheckBox box;
  box.SetParent(&form);
  box.SetBounds(10, 10, 100, 17);
  std::vector<TCheckBoxState> states;
  box.OnClick = [&](TObject*) { states.push_back(box.State()); };
  driver.click(box, 5, 5);
  EXPECT_TRUE(box.Focused());  // a click takes the focus
  driver.key(VK_SPACE);
  box.AllowGrayed = true;
  driver.click(box, 5, 5);
  driver.click(box, 5, 5);
  driver.click(box, 5, 5);
  // A press inside released outside is no click.
  driver.mouseDown(box, 5, 5);
  driver.mouseUp(box, 150, 5);
  EXPECT_EQ(states, (std::vector<TCheckBoxState>{cbChecked, cbUnchecked, cbChecked, cbGrayed, cbUnchecked}));
}

TEST(StdCtrlsUser, ButtonClicksOnReleaseInsideAndNotWhenDisabled) {
  Session session;
  Driver driver(session);
  TForm& form = session.hostForm(200, 100);
  TButton button;
  button.SetParent(&form);
  button.SetBounds(10, 10, 75, 25);
  int clicks = 0;
  button.OnClick = [&](TObject*) { ++clicks; };
  driver.mouseDown(button, 5, 5);
  EXPECT_TRUE(button.Pressed());
  driver.mouseUp(button, 5, 5);
  EXPECT_FALSE(button.Pressed());
  EXPECT_EQ(clicks, 1);
  driver.mouseDown(button, 5, 5);
  driver.mouseUp(button, 120, 5);
  EXPECT_EQ(clicks, 1);
  button.SetEnabled(false);
  driver.click(button, 5, 5);
  EXPECT_EQ(clicks, 1);
  // A button on no form still clicks; there is no form to give a result to.
  TButton orphan;
  orphan.ModalResult = mrOk;
  orphan.OnClick = [&](TObject*) { ++clicks; };
  orphan.Click();
  EXPECT_EQ(clicks, 2);
}

TEST(StdCtrlsLabel, AutoSizeFollowsTheCaptionAndTheFont) {
  Session session;
  TForm& form = session.hostForm(300, 100);
  TLabel label;
  label.SetParent(&form);
  label.SetBounds(20, 10, 5, 5);
  label.SetCaption("&Name:");
  TBitmap scratch;
  scratch.SetSize(1, 1);
  scratch.Canvas().Font = label.Font;
  // The accelerator marker takes no room.
  const TSize size = scratch.Canvas().TextExtent("Name:");
  EXPECT_EQ(label.Width(), size.cx);
  EXPECT_EQ(label.Height(), size.cy);
  TFont big = label.Font;
  big.SetHeight(-30);
  label.SetFont(big);
  EXPECT_GT(label.Height(), size.cy);
  label.SetAutoSize(false);
  const int32_t fixed = label.Width();
  label.SetCaption("A much longer caption");
  EXPECT_EQ(label.Width(), fixed);
  EXPECT_EQ(StripAccelerator("&Save && close&"), "Save & close");
}

}  // namespace
