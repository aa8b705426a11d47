// Hints: shown after the hint pause on the test clock while the mouse rests
// on a control, hidden when it leaves; ShowHint taken from the parent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/compose.h"
#include "platform/ui/forms.h"
#include "platform/ui/hints.h"
#include "platform/ui/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace hints_test {

namespace {

struct HintForm {
  Session session;
  Driver driver{session};
  std::vector<std::string> log;
  TForm& form = session.hostForm(300, 200);
  LogControl a{log, "a"};
  LogControl b{log, "b"};
  HintForm() {
    a.SetBounds(10, 10, 100, 40);
    b.SetBounds(10, 100, 100, 40);
    a.Hint = "Zoom in";
    b.Hint = "Second control";
    a.SetParent(&form);
    b.SetParent(&form);
    session.pump();
  }
};

TEST(Hints, ShowHintComesFromTheParentUntilSetOnTheControl) {
  HintForm f;
  EXPECT_FALSE(f.a.ShowHint());
  f.form.SetShowHint(true);
  EXPECT_TRUE(f.a.ParentShowHint());
  EXPECT_TRUE(f.a.ShowHint());
  f.a.SetShowHint(false);
  EXPECT_FALSE(f.a.ParentShowHint());
  EXPECT_FALSE(f.a.ShowHint());
  EXPECT_TRUE(f.b.ShowHint());
}

// The hint shows only once the pause is over, below the mouse, over the
// other controls, in the form's picture; it goes when the mouse leaves.
TEST(Hints, ShownAfterThePauseAndHiddenOnLeaving) {
  HintForm f;
  f.form.SetShowHint(true);
  f.driver.mouseMove(f.a, 30, 20);
  f.session.clock().Advance(Application().HintPause - 1);
  EXPECT_EQ(ShownHintWindow(), nullptr);
  f.session.clock().Advance(1);
  THintWindow* hint = ShownHintWindow();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->Text(), "Zoom in");
  EXPECT_EQ(hint->Parent(), &f.form);
  EXPECT_EQ(f.form.Controls(f.form.ControlCount() - 1), hint);
  EXPECT_EQ(hint->Left(), 40);
  EXPECT_EQ(hint->Top(), 30 + kHintCursorGap);
  // Painted in the info colours inside its frame.
  TBitmap picture;
  f.session.pump();
  ComposeWindowImage(f.form, picture);
  EXPECT_EQ(picture.GetPixelColor(hint->Left(), hint->Top()), ColorToRGB(clWindowFrame));
  EXPECT_EQ(picture.GetPixelColor(hint->Left() + 1, hint->Top() + 1), ColorToRGB(clInfoBk));
  // The mouse passes through the hint window to what lies below.
  EXPECT_EQ(WindowFromPoint(f.form.ClientToScreen(TPoint{hint->Left() + 2, hint->Top() + 2})), f.form.WindowHandle());

  // Leaving hides it; nothing comes back over the form's empty part.
  f.driver.mouseMove(f.form, 250, 180);
  EXPECT_EQ(ShownHintWindow(), nullptr);
  f.session.clock().Advance(5000);
  EXPECT_EQ(ShownHintWindow(), nullptr);
}

TEST(Hints, PressingHidesAndTheHidePauseEndsIt) {
  HintForm f;
  f.form.SetShowHint(true);
  f.driver.mouseMove(f.a, 30, 20);
  f.session.clock().Advance(Application().HintPause);
  ASSERT_NE(ShownHintWindow(), nullptr);
  f.driver.mouseDown(f.a, 30, 20);
  EXPECT_EQ(ShownHintWindow(), nullptr);
  f.driver.mouseUp(f.a, 30, 20);
  f.session.clock().Advance(5000);
  EXPECT_EQ(ShownHintWindow(), nullptr) << "no second hint before the mouse comes back";

  // On another control the hint shows, then times out by itself.
  f.driver.mouseMove(f.b, 30, 20);
  f.session.clock().Advance(Application().HintPause);
  ASSERT_NE(ShownHintWindow(), nullptr);
  EXPECT_EQ(ShownHintWindow()->Text(), "Second control");
  f.session.clock().Advance(Application().HintHidePause);
  EXPECT_EQ(ShownHintWindow(), nullptr);
}

// From one shown hint to the next control the short pause is enough; a
// control without text, or a program with hints off, shows nothing.
TEST(Hints, ShortPauseBetweenHintsAndNoHintWithoutText) {
  HintForm f;
  f.form.SetShowHint(true);
  f.driver.mouseMove(f.a, 30, 20);
  f.session.clock().Advance(Application().HintPause);
  ASSERT_NE(ShownHintWindow(), nullptr);
  f.driver.mouseMove(f.b, 30, 20);
  EXPECT_EQ(ShownHintWindow(), nullptr);
  f.session.clock().Advance(Application().HintShortPause);
  ASSERT_NE(ShownHintWindow(), nullptr);
  EXPECT_EQ(ShownHintWindow()->Text(), "Second control");

  f.driver.mouseMove(f.form, 250, 180);
  f.b.Hint.clear();
  f.driver.mouseMove(f.b, 30, 20);
  f.session.clock().Advance(5000);
  EXPECT_EQ(ShownHintWindow(), nullptr);
  f.driver.mouseMove(f.form, 250, 180);
  Application().ShowHint = false;
  f.driver.mouseMove(f.a, 30, 20);
  f.session.clock().Advance(5000);
  EXPECT_EQ(ShownHintWindow(), nullptr);
}

// Near the form's bottom right corner the hint stays inside the form.
TEST(Hints, KeptInsideTheForm) {
  HintForm f;
  f.form.SetShowHint(true);
  f.b.SetBounds(200, 160, 100, 40);
  f.driver.mouseMove(f.b, 95, 35);
  f.session.clock().Advance(Application().HintPause);
  THintWindow* hint = ShownHintWindow();
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->Left() + hint->Width(), 300);
  EXPECT_LT(hint->Top() + hint->Height(), 200);
}

}  // namespace

}  // namespace hints_test
