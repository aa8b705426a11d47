// The viewer's memo opens empty with its hint: what is typed is the whole
// text, and the hint comes back when the text is emptied.
#include <gtest/gtest.h>

#include <memory>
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

// T types a t into the open memo (Escape closes it), and its text is work
// that quitting asks about, as drawn objects are: by Escape, Ctrl+Q and the
// window's close alike.
TEST(ViewerMemo, ItsTextIsUnsavedWorkThatQuittingAsksAbout) {
  enum TQuit { kEscape, kCtrlQ, kClose };
  for (const TQuit how : {kEscape, kCtrlQ, kClose}) {
    SCOPED_TRACE(how);
    Session session;
    Driver driver{session};
    std::unique_ptr<TViewerForm> viewer = OpenViewerForm(session, {TwoColourPicture("memo-work")}, 320, 240);
    TViewerForm& form = *viewer;
    std::string printed;
    form.Print = [&](const std::string& text) { printed += text; };
    auto quit = [&] {
      if (how == kEscape) driver.key(VK_ESCAPE);
      else if (how == kCtrlQ) driver.key('Q', ssCtrl);
      else form.Close();
      session.pump();
    };
    driver.key('T');
    TIMTextControl& memo = *form.Memo();
    driver.key('T');
    driver.type("t");
    EXPECT_TRUE(memo.Visible()) << "T in the memo is a letter, not the key that closes it";
    EXPECT_EQ(memo.TextBuffer, "t");
    EXPECT_TRUE(form.HasUnsavedWork());
    driver.key(VK_ESCAPE);
    EXPECT_FALSE(memo.Visible());
    quit();
    EXPECT_TRUE(form.Showing());
    EXPECT_TRUE(form.QuitQuestionShown());
    // The question names the key that asked.
    const std::string question = std::string("The memo's text is not saved anywhere. ") +
                                 (how == kEscape ? "Escape" : how == kCtrlQ ? "Ctrl+Q" : "Closing the window") +
                                 " again quits without it; any other key goes on.";
    EXPECT_EQ(form.View().Message(), question);
    EXPECT_NE(printed.find(question + "\n"), std::string::npos);
    // Opened again, the memo takes new text: the question is forgotten.
    driver.key('T');
    EXPECT_FALSE(form.QuitQuestionShown());
    driver.key(VK_ESCAPE);
    quit();
    EXPECT_TRUE(form.Showing()) << "asks again";
    quit();
    EXPECT_FALSE(form.Showing()) << "the second asking quits";
  }
  // An empty memo is no work.
  Session session;
  Driver driver{session};
  std::unique_ptr<TViewerForm> viewer = OpenViewerForm(session, {TwoColourPicture("memo-empty")}, 320, 240);
  driver.key('T');
  driver.key(VK_ESCAPE);
  EXPECT_FALSE(viewer->HasUnsavedWork());
  driver.key(VK_ESCAPE);
  EXPECT_FALSE(viewer->Showing());
}

// With the memo open, Ctrl+Q quits as it does over the picture: asking
// first about the memo's text, typing nothing. The question says Ctrl+Q
// again quits, and so it does in the memo, as Escape does; a letter typed
// is new text and the question goes.
TEST(ViewerMemo, CtrlQInTheMemoQuitsAskingFirst) {
  enum TAnswer { kCtrlQ, kEscape, kTyping };
  for (const TAnswer answer : {kCtrlQ, kEscape, kTyping}) {
    SCOPED_TRACE(answer);
    ViewerWindow window(WindowArgs({TwoColourPicture("memo-ctrl-q")}, 320, 240));
    TViewerForm& form = *window.form;
    Driver& driver = window.driver;
    driver.key('T');
    driver.type("ok");
    TIMTextControl& memo = *form.Memo();
    driver.key('Q', ssCtrl);
    EXPECT_TRUE(form.Showing());
    EXPECT_TRUE(form.QuitQuestionShown());
    EXPECT_EQ(form.View().Message(),
              "The memo's text is not saved anywhere. Ctrl+Q again quits without it; any other key goes on.");
    EXPECT_EQ(memo.TextBuffer, "ok") << "Ctrl+Q types nothing";
    EXPECT_TRUE(memo.Visible());
    if (answer == kTyping) {
      // A key pressed and the character it types, as a keyboard sends them.
      driver.key(VK_SPACE);
      driver.type(" ");
      EXPECT_FALSE(form.QuitQuestionShown());
      EXPECT_EQ(form.View().Message(), "");
      EXPECT_EQ(memo.TextBuffer, "ok ");
      driver.key('Q', ssCtrl);
      EXPECT_TRUE(form.Showing()) << "asks again";
      EXPECT_TRUE(form.QuitQuestionShown());
    } else {
      driver.key(answer == kCtrlQ ? 'Q' : VK_ESCAPE, answer == kCtrlQ ? ssCtrl : 0);
      EXPECT_FALSE(form.Showing()) << "the second asking quits";
    }
  }
  // Nothing to lose: Ctrl+Q in the memo quits at once.
  ViewerWindow window(WindowArgs({TwoColourPicture("memo-ctrl-q-empty")}, 320, 240));
  window.driver.key('T');
  window.driver.key('Q', ssCtrl);
  EXPECT_FALSE(window.form->Showing());
}

}  // namespace

}  // namespace viewer_memo_test
