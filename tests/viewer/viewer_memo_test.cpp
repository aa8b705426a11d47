// The viewer's memo opens empty with its hint: what is typed is the whole
// text, and the hint comes back when the text is emptied.
#include <gtest/gtest.h>

#include <string>

#include "imaging/view/text/imtextcontrol.h"
#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/viewerform.h"

namespace viewer_memo_test {

namespace {

TEST(ViewerMemo, TheHintIsShownButNeverTyped) {
  Session session;
  Driver driver{session};
  const std::unique_ptr<TViewerForm> viewer = OpenViewerForm(session, {TwoColourPicture("memo")}, 320, 240);
  TViewerForm& form = *viewer;

  driver.key('T');
  TIMTextControl& memo = *form.Memo();
  ASSERT_TRUE(memo.Visible());
  EXPECT_EQ(memo.TextLength, 0) << "the memo opens empty";
  EXPECT_EQ(memo.TextHint, "Type here; Escape closes the memo.");
  driver.type("ok");
  EXPECT_EQ(memo.TextBuffer, "ok") << "typing does not append to the hint";
  // Closed and opened again, the memo keeps what was typed.
  driver.key(VK_ESCAPE);
  driver.key('T');
  EXPECT_EQ(memo.TextBuffer, "ok");
  driver.key(VK_END);
  driver.key(VK_BACK);
  driver.key(VK_BACK);
  EXPECT_EQ(memo.TextLength, 0);
  driver.key(VK_ESCAPE);
  driver.key('T');
  EXPECT_EQ(memo.TextLength, 0) << "an emptied memo opens empty again";
}

}  // namespace

}  // namespace viewer_memo_test
