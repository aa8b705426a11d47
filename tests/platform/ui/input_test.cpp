// Where input goes: capture, hover, double clicks on the platform clock,
// the wheel, the keyboard pipeline and the focus.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sysmetrics.h"
#include "platform/sysutils.h"
#include "platform/ui/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace input_test {

namespace {

struct Fixture {
  Session session;
  Driver driver{session};
  std::vector<std::string> log;
  LogForm form{log};
  LogControl* a = nullptr;
  LogControl* b = nullptr;
  std::vector<std::string> events;

  Fixture() {
    form.SetBounds(100, 50, 300, 200);
    a = TComponent::CreateOwned<LogControl>(form, log, "a");
    a->SetBounds(10, 10, 100, 100);
    a->SetParent(&form);
    b = TComponent::CreateOwned<LogControl>(form, log, "b");
    b->SetBounds(150, 10, 100, 100);
    b->SetParent(&form);
    for (LogControl* c : {a, b}) {
      const std::string tag = c == a ? "a" : "b";
      c->Quiet = {WM_ERASEBKGND, WM_PAINT};
      c->OnMouseDown = [this, tag](TObject*, TMouseButton, TShiftState s, int32_t x, int32_t y) {
        events.push_back(tag + ":down" + (s & ssDouble ? "+double" : "") + (s & ssLeft ? "+left" : "") + " " +
                         std::to_string(x) + "," + std::to_string(y));
      };
      c->OnMouseUp = [this, tag](TObject*, TMouseButton, TShiftState s, int32_t x, int32_t y) {
        events.push_back(tag + ":up" + (s & ssDouble ? "+double" : "") + " " + std::to_string(x) + "," +
                         std::to_string(y));
      };
      c->OnMouseMove = [this, tag](TObject*, TShiftState s, int32_t x, int32_t y) {
        events.push_back(tag + ":move" + (s & ssLeft ? "+left" : "") + " " + std::to_string(x) + "," +
                         std::to_string(y));
      };
    }
    form.Show();
    session.pump();
    log.clear();
  }
};

TEST(Input, ScreenAndClientCoordinates) {
  Fixture f;
  TPoint p{3, 4};
  ASSERT_TRUE(ClientToScreen(f.a->Handle(), p));
  EXPECT_EQ(p.X, 100 + 10 + 3);
  EXPECT_EQ(p.Y, 50 + 10 + 4);
  ASSERT_TRUE(ScreenToClient(f.b->Handle(), p));
  EXPECT_EQ(p.X, 3 + 10 - 150);
  f.driver.setCursorPos(100 + 150 + 7, 50 + 10 + 8);
  EXPECT_EQ(GetCursorPos().X, 257);
  EXPECT_EQ(HoverWindow(), f.b->Handle());
  TPoint none{0, 0};
  EXPECT_FALSE(ScreenToClient(0x3, none));
}

TEST(Input, APressCapturesTheMouseUntilTheRelease) {
  Fixture f;
  f.driver.mouseDown(*f.a, 5, 5);
  EXPECT_EQ(GetCapture(), f.a->Handle());
  EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
  f.driver.mouseMove(*f.b, 1, 2);  // over b, but a has the mouse
  f.driver.mouseUp(*f.b, 1, 2);
  EXPECT_EQ(GetCapture(), 0u);
  f.driver.mouseMove(*f.b, 3, 3);
  const std::vector<std::string> expected = {"a:move 5,5", "a:down+left 5,5", "a:move+left 141,2", "a:up 141,2",
                                             "b:move 3,3"};
  EXPECT_EQ(f.events, expected);
}

TEST(Input, HoverSendsLeaveThenEnter) {
  Fixture f;
  f.a->Quiet.push_back(WM_MOUSEMOVE);
  f.b->Quiet.push_back(WM_MOUSEMOVE);
  f.driver.hover(*f.a, 1, 1);
  f.driver.hover(*f.a, 2, 2);
  f.driver.hover(*f.b, 1, 1);
  const std::vector<std::string> expected = {"a:ENTER", "a:LEAVE", "b:ENTER"};
  EXPECT_EQ(f.log, expected);
}

TEST(Input, DoubleClickWithinTimeAndDistance) {
  struct Case {
    uint32_t gapMs;
    int32_t dx, dy;
    bool dbl;
  };
  const Case cases[] = {{100, 0, 0, true},  {499, 0, 0, true},  {500, 0, 0, true}, {501, 0, 0, false},
                        {100, 4, 0, true},  {100, 5, 0, false}, {100, 0, 4, true}, {100, 0, -5, false},
                        {100, -4, 4, true}};
  for (const Case& c : cases) {
    Fixture f;
    f.driver.doubleClick(*f.a, 20, 20, c.gapMs, c.dx, c.dy);
    f.events.erase(std::remove_if(f.events.begin(), f.events.end(),
                                  [](const std::string& e) { return e.find(":move") != std::string::npos; }),
                   f.events.end());
    ASSERT_EQ(f.events.size(), 4u);
    const std::string second = f.events[2];
    EXPECT_EQ(second.find("+double") != std::string::npos, c.dbl) << c.gapMs << " ms " << c.dx << "," << c.dy;
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "a:LDBL"), c.dbl ? 1 : 0);
    for (const std::string& e : f.events) {
      if (e.find(":up") != std::string::npos) {
        EXPECT_EQ(e.find("double"), std::string::npos) << e;
      }
    }
  }
}

TEST(Input, NoDoubleClickWithoutTheClassStyleOrAfterOne) {
  Fixture f;
  f.a->ControlStyle &= ~csDoubleClicks;
  f.a->RecreateWnd();
  f.driver.doubleClick(*f.a, 20, 20, 100);
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "a:LDBL"), 0);
  // A third quick click after a double click starts a new pair.
  f.log.clear();
  f.driver.doubleClick(*f.b, 20, 20, 100);
  f.session.clock().Advance(100);
  f.driver.click(*f.b, 20, 20);
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "b:LDBL"), 1);
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "b:LDOWN"), 2);
}

TEST(Input, TheWheelGoesToTheFocusedControl) {
  Fixture f;
  std::vector<std::string> wheel;
  f.b->OnMouseWheelUp = [&](TObject*, TShiftState, TPoint p, bool& handled) {
    wheel.push_back("up " + std::to_string(p.X));
    handled = true;
  };
  f.b->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& handled) {
    wheel.push_back("down");
    handled = true;
  };
  f.b->SetFocus();
  f.log.clear();
  f.driver.wheel(*f.a, 5, 5, 1);  // over a
  f.driver.wheel(*f.a, 5, 5, -2);
  EXPECT_EQ(f.log, (std::vector<std::string>{"b:WHEEL", "b:WHEEL"}));
  EXPECT_EQ(wheel, (std::vector<std::string>{"up " + std::to_string(100 + 10 + 5), "down"}));
}

TEST(Input, KeyPipelineOrder) {
  struct Case {
    uint16_t key;
    LRESULT wantSpecial, dlgCode;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {'A', 0, 0, {"a:KEYDOWN", "a:KEYUP"}},
      {VK_LEFT, 1, 0, {"a:WANTSPECIALKEY", "a:KEYDOWN", "a:KEYUP"}},
      {VK_LEFT, 0, DLGC_WANTARROWS, {"a:WANTSPECIALKEY", "a:GETDLGCODE", "a:KEYDOWN", "a:KEYUP"}},
      // Nobody wants the arrow: the form moves the focus to b.
      {VK_LEFT, 0, 0, {"a:WANTSPECIALKEY", "a:GETDLGCODE", "form:DIALOGKEY", "a:KILLFOCUS", "b:SETFOCUS", "b:KEYUP"}},
      // Escape is the form's to refuse: it goes on to the control.
      {VK_ESCAPE, 0, 0, {"a:WANTSPECIALKEY", "a:GETDLGCODE", "form:DIALOGKEY", "a:KEYDOWN", "a:KEYUP"}},
      {VK_TAB, 0, DLGC_WANTTAB, {"a:WANTSPECIALKEY", "a:GETDLGCODE", "a:KEYDOWN", "a:KEYUP"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.a->WantSpecial = c.wantSpecial;
    f.a->DlgCode = c.dlgCode;
    f.a->SetFocus();
    f.log.clear();
    f.driver.key(c.key);
    EXPECT_EQ(f.log, c.log) << c.key << " " << c.wantSpecial << " " << c.dlgCode;
  }
}

TEST(Input, KeyEventsShiftAndCharacters) {
  Fixture f;
  std::vector<std::string> events;
  f.a->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState s) {
    events.push_back("down " + std::to_string(key) + (s & ssAlt ? " alt" : "") + (s & ssCtrl ? " ctrl" : "") +
                     (s & ssShift ? " shift" : ""));
  };
  f.a->OnKeyUp = [&](TObject*, uint16_t& key, TShiftState) { events.push_back("up " + std::to_string(key)); };
  f.a->OnKeyPress = [&](TObject*, uint32_t& key) {
    events.push_back("press " + std::to_string(key));
    if (key == 'x') key = 0;  // eaten: no WM_CHAR
  };
  f.a->SetFocus();
  f.a->Quiet = {WM_ERASEBKGND, WM_PAINT, WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP};
  f.log.clear();
  f.driver.key('K', ssCtrl | ssShift);
  f.driver.type("\xC3\xA9x\xF0\x9F\x98\x80");  // é x 😀
  const std::vector<std::string> expected = {"down 16 shift", "down 17 ctrl shift", "down 75 ctrl shift",
                                             "up 75",         "up 17",              "up 16",
                                             "press 233",        "press 120",          "press 128512"};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(f.log, (std::vector<std::string>{"a:CN_CHAR", "a:CHAR", "a:CN_CHAR", "a:CN_CHAR", "a:CHAR"}));
  // Alt: bit 29 of the key data and ssAlt in the shift state.
  events.clear();
  f.driver.key('F', ssAlt);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[1], "down 70 alt");
  EXPECT_EQ(ShortCut('F', ssAlt), 0x8046);
  EXPECT_EQ(ShortCut('C', ssCtrl | ssShift), 0x6043);
}

TEST(Input, FocusMovesWithExitEnterKillAndSet) {
  Fixture f;
  std::vector<std::string> order;
  for (LogControl* c : {f.a, f.b}) {
    const std::string tag = c == f.a ? "a" : "b";
    c->OnEnter = [&order, tag](TObject*) { order.push_back(tag + ":OnEnter"); };
    c->OnExit = [&order, tag](TObject*) { order.push_back(tag + ":OnExit"); };
  }
  f.a->SetFocus();
  f.b->SetFocus();
  EXPECT_TRUE(f.b->Focused());
  EXPECT_FALSE(f.a->Focused());
  EXPECT_EQ(order, (std::vector<std::string>{"a:OnEnter", "a:OnExit", "b:OnEnter"}));
  EXPECT_EQ(f.log, (std::vector<std::string>{"a:SETFOCUS", "a:KILLFOCUS", "b:SETFOCUS"}));

  f.a->SetEnabled(false);
  EXPECT_FALSE(f.a->CanFocus());
  EXPECT_THROW(f.a->SetFocus(), EInvalidOperation);
  f.a->SetEnabled(true);
  f.form.SetVisible(false);
  EXPECT_FALSE(f.a->CanFocus());
  f.form.SetVisible(true);
  EXPECT_TRUE(f.a->CanFocus());
  f.form.Hide();
  EXPECT_FALSE(f.a->CanFocus()) << "the form is not shown";
  EXPECT_EQ(GetFocus(), 0u);
}

TEST(Input, PrimaryButtonFollowsTheSwapSetting) {
  Fixture f;
  f.driver.mouseDown(*f.a, 1, 1, mbRight);
  EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON) < 0, true);
  EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) < 0, false);
  // GetKeyState's low bit toggles with each press.
  EXPECT_EQ(GetKeyState(VK_RBUTTON) & 1, 1);
  f.driver.mouseUp(*f.a, 1, 1, mbRight);
  EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
}

}  // namespace

}  // namespace input_test
