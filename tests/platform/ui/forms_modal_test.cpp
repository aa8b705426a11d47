// Forms shown modally without a window system: the handler stack answers
// each modal depth, buttons give the form their ModalResult, Enter and
// Escape reach the default and cancel buttons through the form's dialog
// keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"
#include "platform/ui/stdctrls.h"

namespace forms_modal_test {

namespace {

// A small dialog: OK (default), Cancel (cancel), Retry and a check box.
struct Dialog {
  std::vector<std::string>& log;
  TForm form;
  TButton ok, cancel, retry;
  TCheckBox check;

  explicit Dialog(std::vector<std::string>& l) : log(l) {
    form.Caption = "Dialog";
    form.BorderStyle = bsDialog;
    form.SetBounds(10, 10, 300, 120);
    check.SetParent(&form);
    check.SetBounds(8, 8, 120, 17);
    check.SetCaption("&Check");
    ok.SetParent(&form);
    ok.SetBounds(8, 80, 75, 25);
    ok.SetCaption("OK");
    ok.Default = true;
    ok.ModalResult = mrOk;
    cancel.SetParent(&form);
    cancel.SetBounds(90, 80, 75, 25);
    cancel.SetCaption("Cancel");
    cancel.Cancel = true;
    cancel.ModalResult = mrCancel;
    retry.SetParent(&form);
    retry.SetBounds(172, 80, 75, 25);
    retry.SetCaption("&Retry");
    retry.ModalResult = mrRetry;
    ok.OnClick = [this](TObject*) { log.push_back("ok click, form result " + std::to_string(form.ModalResult)); };
    cancel.OnClick = [this](TObject*) { log.push_back("cancel click"); };
    retry.OnClick = [this](TObject*) { log.push_back("retry click"); };
    form.OnCreate = [this](TObject*) { log.push_back("create"); };
    form.OnActivate = [this](TObject*) { log.push_back("activate"); };
  }
};

TEST(FormsModal, NoHandlerClosesAtOnceWithCancel) {
  Session session;
  std::vector<std::string> log;
  Dialog d(log);
  EXPECT_EQ(d.form.ShowModal(), mrCancel);
  EXPECT_EQ(d.form.ModalResult, mrCancel);
  EXPECT_EQ(log, (std::vector<std::string>{"create", "activate"}));
  EXPECT_FALSE(d.form.Showing());
  EXPECT_FALSE(d.form.Modal());
  EXPECT_EQ(ModalDepth(), 0);
  // OnCreate fires once, OnActivate every time the form is shown.
  EXPECT_EQ(d.form.ShowModal(), mrCancel);
  EXPECT_EQ(log, (std::vector<std::string>{"create", "activate", "activate"}));
}

TEST(FormsModal, HandlerDrivesTheLiveFormAndTheClickedButtonDecides) {
  Session session;
  Driver driver(session);
  std::vector<std::string> log;
  Dialog d(log);
  TModalHandlerScope scope([&](TCustomForm& form) {
    EXPECT_EQ(&form, &d.form);
    EXPECT_TRUE(form.Showing());
    EXPECT_TRUE(form.Modal());
    EXPECT_EQ(ModalDepth(), 1);
    // Dialogs open centred only when asked; this one stays where it was put.
    EXPECT_EQ(form.Left(), 10);
    driver.click(d.ok, 10, 10);
    log.push_back("after click");
  });
  EXPECT_EQ(d.form.ShowModal(), mrOk);
  // The form took the button's result before the button's OnClick ran.
  EXPECT_EQ(log, (std::vector<std::string>{"create", "activate", "ok click, form result 1", "after click"}));
  EXPECT_FALSE(d.form.Showing());
  EXPECT_EQ(ModalDepth(), 0);
}

TEST(FormsModal, HandlerThatLeavesNoResultCountsAsClosing) {
  Session session;
  std::vector<std::string> log;
  Dialog d(log);
  int calls = 0;
  TModalHandlerScope scope([&](TCustomForm&) { ++calls; });
  EXPECT_EQ(d.form.ShowModal(), mrCancel);
  EXPECT_EQ(calls, 1);
  // The handler stays for its depth: the next dialog gets it again.
  d.form.ModalResult = mrYes;  // reset by ShowModal
  EXPECT_EQ(d.form.ShowModal(), mrCancel);
  EXPECT_EQ(calls, 2);
}

TEST(FormsModal, NestedDialogGetsTheHandlerOfItsDepth) {
  Session session;
  Driver driver(session);
  std::vector<std::string> log;
  Dialog outer(log);
  TForm inner;
  inner.SetBounds(0, 0, 100, 50);
  TButton yes;
  yes.SetParent(&inner);
  yes.SetCaption("&Yes");
  yes.ModalResult = mrYes;
  yes.Default = true;
  TModalResult innerResult = mrNone;
  TModalHandlerScope depth0([&](TCustomForm& form) {
    log.push_back("outer handler at depth " + std::to_string(ModalDepth()));
    innerResult = inner.ShowModal();
    EXPECT_TRUE(form.Showing());
    EXPECT_TRUE(form.Modal());
    EXPECT_TRUE(form.Enabled());
    driver.key(VK_ESCAPE);
  });
  TModalHandlerScope depth1([&](TCustomForm& form) {
    log.push_back("inner handler at depth " + std::to_string(ModalDepth()));
    EXPECT_EQ(&form, &inner);
    // The inner dialog sits above the outer one and has the keyboard.
    EXPECT_EQ(Application().Forms().back(), &inner);
    EXPECT_TRUE(yes.Focused());
    // The outer dialog takes no clicks while the inner one is open.
    EXPECT_FALSE(outer.form.Enabled());
    driver.click(outer.retry, 5, 5);
    driver.key(VK_RETURN);
  });
  EXPECT_EQ(outer.form.ShowModal(), mrCancel);
  EXPECT_EQ(innerResult, mrYes);
  EXPECT_EQ(log, (std::vector<std::string>{"create", "activate", "outer handler at depth 1",
                                           "inner handler at depth 2", "cancel click"}));
  EXPECT_FALSE(inner.Showing());
  EXPECT_EQ(ModalDepth(), 0);
}

TEST(FormsModal, DialogWithoutAHandlerOfItsDepthClosesAtOnce) {
  Session session;
  std::vector<std::string> log;
  Dialog outer(log);
  TForm inner;
  TModalResult innerResult = mrNone;
  TModalHandlerScope depth0([&](TCustomForm& form) {
    innerResult = inner.ShowModal();
    form.ModalResult = mrIgnore;
  });
  EXPECT_EQ(outer.form.ShowModal(), mrIgnore);
  EXPECT_EQ(innerResult, mrCancel);
}

TEST(FormsModal, EnterAndEscapeReachTheDefaultAndCancelButtons) {
  struct Case {
    const char* name;
    int focus;  // 0 check box, 1 ok, 2 cancel, 3 retry
    uint16_t key;
    bool cancelButton;
    TModalResult expected;  // what the form holds right after the key
  };
  const Case cases[] = {
      {"enter on a check box presses the default button", 0, VK_RETURN, true, mrOk},
      {"enter on another button presses that one", 3, VK_RETURN, true, mrRetry},
      {"enter on the cancel button presses it", 2, VK_RETURN, true, mrCancel},
      {"escape presses the cancel button wherever the focus is", 3, VK_ESCAPE, true, mrCancel},
      {"escape with no cancel button does nothing", 0, VK_ESCAPE, false, mrNone},
      {"space presses the focused button", 3, VK_SPACE, true, mrRetry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    Driver driver(session);
    std::vector<std::string> log;
    Dialog d(log);
    d.cancel.Cancel = c.cancelButton;
    TModalResult seen = -1;
    TModalHandlerScope scope([&](TCustomForm& form) {
      TWinControl* targets[] = {&d.check, &d.ok, &d.cancel, &d.retry};
      targets[c.focus]->SetFocus();
      driver.key(c.key);
      seen = form.ModalResult;
      form.ModalResult = mrAbort;
    });
    d.form.ShowModal();
    EXPECT_EQ(seen, c.expected);
  }
}

TEST(FormsModal, FirstTabStopTakesTheFocusAndLabelsAreSkipped) {
  Session session;
  TForm form;
  TLabel label;
  label.SetParent(&form);
  label.SetCaption("Name:");
  TCheckBox check;
  check.SetParent(&form);
  TButton button;
  button.SetParent(&form);
  std::vector<TWinControl*> focused;
  TModalHandlerScope scope([&](TCustomForm& f) {
    focused.push_back(f.ActiveControl());
    f.ModalResult = mrOk;
  });
  form.ShowModal();
  EXPECT_EQ(form.ActiveControl(), nullptr);  // a hidden form keeps no focus
  // A control named before the form is shown takes the focus first.
  form.SetActiveControl(&button);
  form.ShowModal();
  EXPECT_EQ(focused, (std::vector<TWinControl*>{&check, &button}));
}

TEST(FormsModal, FormWithoutControlsTakesTheKeysItself) {
  Session session;
  Driver driver(session);
  TForm form;
  std::vector<uint16_t> keys;
  form.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) { keys.push_back(key); };
  TModalHandlerScope scope([&](TCustomForm& f) {
    driver.key('A');
    f.Close();
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(keys, std::vector<uint16_t>{'A'});
  EXPECT_EQ(GetFocus(), HWND(0));
}

TEST(FormsModal, CloseAsksCloseQueryAndEndsTheModalLoop) {
  Session session;
  TForm form;
  bool allow = false;
  std::vector<std::string> log;
  form.OnCloseQuery = [&](TObject*, bool& canClose) {
    log.push_back("query");
    canClose = allow;
  };
  form.OnClose = [&](TObject*, TCloseAction& action) {
    log.push_back("close");
    EXPECT_EQ(action, caHide);
  };
  TModalHandlerScope scope([&](TCustomForm& f) {
    f.Close();
    EXPECT_EQ(f.ModalResult, mrNone);
    allow = true;
    f.Close();
    EXPECT_EQ(f.ModalResult, mrCancel);
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(log, (std::vector<std::string>{"query", "query", "close"}));
}

TEST(FormsModal, ShowingAShownFormModallyRaises) {
  Session session;
  TForm form;
  form.Show();
  EXPECT_THROW(form.ShowModal(), EInvalidOperation);
  form.Hide();
  EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST(FormsModal, HandlerExceptionLeavesTheDepthAndHidesTheForm) {
  Session session;
  TForm form;
  TModalHandlerScope scope([&](TCustomForm&) { throw EInvalidOperation("boom"); });
  EXPECT_THROW(form.ShowModal(), EInvalidOperation);
  EXPECT_EQ(ModalDepth(), 0);
  EXPECT_FALSE(form.Showing());
  EXPECT_FALSE(form.Modal());
}

TEST(FormsModal, AWindowBackendsLoopRunsInsteadOfTheHandlers) {
  Session session;
  TForm form;
  int handlerCalls = 0, loopCalls = 0;
  TModalHandlerScope scope([&](TCustomForm&) { ++handlerCalls; });
  SetModalLoop([&](TCustomForm& f) {
    ++loopCalls;
    // A real loop pumps until the result is set.
    while (f.ModalResult == mrNone) {
      Application().ProcessMessages();
      f.ModalResult = mrNo;
    }
  });
  const TModalResult result = form.ShowModal();
  SetModalLoop(nullptr);
  EXPECT_EQ(result, mrNo);
  EXPECT_EQ(loopCalls, 1);
  EXPECT_EQ(handlerCalls, 0);
}

}  // namespace

}  // namespace forms_modal_test
