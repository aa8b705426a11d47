// The real-window backend on SDL's offscreen video driver (no display
// needed): input pushed into SDL's queue reaches the controls as the same
// messages the headless test driver makes, and the window shows the same
// picture the form composes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend/sdl/sdlpresent.h"

#include "platform/backend/sdl/sdlbackend.h"
#include "platform/testing/driver.h"
#include "platform/testing/probes.h"
#include "platform/testing/session.h"
#include "platform/ui/input.h"
#include "platform/ui/menus.h"
#include "tests/platform/backend/sdl_test_support.h"

namespace sdloffscreen_test {

namespace {

// Installs the SDL backend on the offscreen driver for one test (the
// session's headless backend comes back when the session ends).
SdlBackend& InstallOffscreen() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto backend = std::make_unique<SdlBackend>();
  SdlBackend& sdl = *backend;
  InstallBackend(std::move(backend));
  return sdl;
}

struct Outcome {
  std::vector<std::string> log;
  std::unique_ptr<TBitmap> picture;
};

// The same gestures given either through the test driver or as SDL events
// for the form's window (the control sits at 10, 20 of the form).
class Gestures {
 public:
  virtual ~Gestures() = default;
  virtual void Down(int32_t x, int32_t y, TMouseButton b) = 0;
  virtual void Up(int32_t x, int32_t y, TMouseButton b) = 0;
  virtual void Move(int32_t x, int32_t y) = 0;
  virtual void Wheel(int32_t x, int32_t y, int32_t notches) = 0;
  virtual void Key(const std::string& sdlName, uint16_t vk) = 0;
  virtual void Type(const std::string& text) = 0;
};

void Play(Session& session, Gestures& g) {
  g.Move(30, 40);
  g.Down(30, 40, mbLeft);
  g.Up(30, 40, mbLeft);
  session.clock().Advance(120);
  g.Down(31, 41, mbLeft);  // within the double-click time and distance
  g.Up(31, 41, mbLeft);
  session.clock().Advance(900);
  g.Down(100, 60, mbRight);
  g.Move(110, 64);
  g.Up(110, 64, mbRight);
  g.Wheel(50, 50, -1);
  g.Wheel(50, 50, 2);
  g.Key("A", 'A');
  g.Key("Left", VK_LEFT);
  g.Type("é€");
}

Outcome PlayOn(bool sdl) {
  Session session;
  SdlBackend* backend = sdl ? &InstallOffscreen() : nullptr;
  Outcome run;
  TForm form;
  form.BorderStyle = bsNone;
  form.SetBounds(0, 0, 240, 160);
  InputLogControl control(run.log);
  control.SetBounds(10, 20, 200, 120);
  control.SetParent(&form);
  form.Show();
  form.SetFocusedControl(&control);
  session.pump();

  struct ByDriver : Gestures {
    Driver d;
    TWinControl& c;
    ByDriver(Session& s, TWinControl& c) : d(s), c(c) {}
    void Down(int32_t x, int32_t y, TMouseButton b) override { d.mouseDown(c, x, y, b); }
    void Up(int32_t x, int32_t y, TMouseButton b) override { d.mouseUp(c, x, y, b); }
    void Move(int32_t x, int32_t y) override { d.mouseMove(c, x, y); }
    void Wheel(int32_t x, int32_t y, int32_t n) override { d.wheel(c, x, y, n); }
    void Key(const std::string&, uint16_t vk) override { d.key(vk); }
    void Type(const std::string& text) override { d.type(text); }
  } byDriver(session, control);
  struct BySdl : Gestures {
    SdlBackend& b;
    TForm& f;
    Session& s;
    BySdl(SdlBackend& b, TForm& f, Session& s) : b(b), f(f), s(s) {}
    void Push(TSdlInput in) {
      ASSERT_TRUE(b.PushInput(f, in));
      ASSERT_TRUE(b.PollInput());
      s.pump();
    }
    void Down(int32_t x, int32_t y, TMouseButton bt) override { Push(TSdlInput::Mouse(TSdlInput::ButtonDown, x + 10, y + 20, bt)); }
    void Up(int32_t x, int32_t y, TMouseButton bt) override { Push(TSdlInput::Mouse(TSdlInput::ButtonUp, x + 10, y + 20, bt)); }
    void Move(int32_t x, int32_t y) override { Push(TSdlInput::Mouse(TSdlInput::Motion, x + 10, y + 20)); }
    void Wheel(int32_t x, int32_t y, int32_t n) override { Push(TSdlInput::WheelAt(x + 10, y + 20, n)); }
    void Key(const std::string& name, uint16_t) override {
      Push(TSdlInput::Keyboard(TSdlInput::KeyDown, name));
      Push(TSdlInput::Keyboard(TSdlInput::KeyUp, name));
    }
    void Type(const std::string& text) override { Push(TSdlInput::Keyboard(TSdlInput::Text, text)); }
  };
  if (backend) {
    BySdl bySdl(*backend, form, session);
    Play(session, bySdl);
    run.picture = composedImage(form);
    TBitmap shown;
    EXPECT_TRUE(backend->ReadBack(form, shown));
    EXPECT_TRUE(ChangedBands(run.picture.get(), shown).empty()) << "the window shows the composed form";
  } else {
    Play(session, byDriver);
    run.picture = composedImage(form);
  }
  return run;
}

TEST(SdlOffscreen, InputGivesTheHeadlessMessagesAndTheWindowShowsTheComposedForm) {
  const Outcome headless = PlayOn(false);
  const Outcome real = PlayOn(true);
  EXPECT_EQ(real.log, headless.log);
  ASSERT_FALSE(headless.log.empty());
  EXPECT_NE(std::find(real.log.begin(), real.log.end(), "LDBL 1 " + std::to_string(41 << 16 | 31)), real.log.end())
      << "the second press is a double click by the platform's rule";
  EXPECT_NE(std::find(real.log.begin(), real.log.end(), "CHAR 233 1"), real.log.end()) << "UTF-8 text, one code point";
  EXPECT_NE(std::find(real.log.begin(), real.log.end(), "CHAR 8364 1"), real.log.end());
  EXPECT_TRUE(ChangedBands(real.picture.get(), *headless.picture).empty());
}

TEST(SdlOffscreen, OnlyChangedBandsAreUploadedAndAResizeReachesTheForm) {
  Session session;
  SdlBackend& sdl = InstallOffscreen();
  EXPECT_EQ(sdl.VideoDriver(), "offscreen");
  std::vector<std::string> log;
  TForm form;
  form.SetBounds(0, 0, 240, 160);
  InputLogControl control(log);
  control.SetBounds(0, 0, 240, 160);
  control.SetParent(&form);
  form.Show();
  session.pump();
  ASSERT_NE(sdl.Presented(form), nullptr);
  EXPECT_EQ(sdl.UploadedPixels(), 240 * 160) << "the first picture whole";
  ASSERT_TRUE(sdl.PushInput(form, TSdlInput::Mouse(TSdlInput::ButtonDown, 50, 50)));
  ASSERT_TRUE(sdl.PushInput(form, TSdlInput::Mouse(TSdlInput::ButtonUp, 50, 50)));
  ASSERT_TRUE(sdl.PollInput());
  session.pump();
  EXPECT_EQ(sdl.UploadedPixels(), 240 * 160 + 7 * 7) << "then only the mark";

  ASSERT_TRUE(sdl.PushInput(form, TSdlInput::ResizeTo(300, 200)));
  ASSERT_TRUE(sdl.PollInput());
  session.pump();
  EXPECT_EQ(form.Width(), 300);
  EXPECT_EQ(form.Height(), 200);
  ASSERT_NE(sdl.Presented(form), nullptr);
  EXPECT_EQ(sdl.Presented(form)->Width(), 300);
}

// A caption set after the window opened reaches its title; the keypad's
// + and - keep codes of their own, and Shift+= is the = key with Shift held
// (the "+" it types arrives as a character).
TEST(SdlOffscreen, TheTitleFollowsTheCaptionAndKeysKeepTheirCodes) {
  Session session;
  SdlBackend& sdl = InstallOffscreen();
  std::vector<std::string> log;
  TForm form;
  form.Caption = "first";
  form.SetBounds(0, 0, 120, 80);
  InputLogControl control(log);
  control.SetBounds(0, 0, 120, 80);
  control.SetParent(&form);
  form.Show();
  session.pump();
  EXPECT_EQ(sdl.WindowTitle(form), "first");
  form.Caption = "photo.jpg - 6000 x 4000 - 25 % - viewer";
  ASSERT_TRUE(sdl.PollInput());
  EXPECT_EQ(sdl.WindowTitle(form), form.Caption);
  // SDL takes UTF-8 only (on X11 the title window managers show would stay
  // the one before): bytes of another encoding become U+FFFD.
  form.Caption = "caf\xE9 \xC3\xA9t\xC3";
  ASSERT_TRUE(sdl.PollInput());
  EXPECT_EQ(sdl.WindowTitle(form), "caf\xEF\xBF\xBD \xC3\xA9t\xEF\xBF\xBD");

  form.SetFocusedControl(&control);
  session.pump();
  log.clear();
  for (const TSdlInput& in : {TSdlInput::Keyboard(TSdlInput::KeyDown, "Keypad +"),
                              TSdlInput::Keyboard(TSdlInput::KeyDown, "Keypad -"),
                              TSdlInput::Keyboard(TSdlInput::KeyDown, "Left Shift"),
                              TSdlInput::Keyboard(TSdlInput::KeyDown, "="), TSdlInput::Keyboard(TSdlInput::Text, "+")})
    ASSERT_TRUE(sdl.PushInput(form, in));
  ASSERT_TRUE(sdl.PollInput());
  session.pump();
  std::vector<std::string> keys;
  for (const std::string& line : log)
    if (line.rfind("KEYDOWN", 0) == 0 || line.rfind("CHAR", 0) == 0) keys.push_back(line.substr(0, line.rfind(' ')));
  EXPECT_EQ(keys, (std::vector<std::string>{"KEYDOWN 107", "KEYDOWN 109", "KEYDOWN 16", "KEYDOWN 187", "CHAR 43"}));
  EXPECT_TRUE(CurrentShiftState() & ssShift);
  ASSERT_TRUE(sdl.PushInput(form, TSdlInput::Keyboard(TSdlInput::KeyUp, "Left Shift")));
  ASSERT_TRUE(sdl.PollInput());
}

TEST(SdlOffscreen, ClosingTheWindowEndsAModalLoop) {
  Session session;
  SdlBackend& sdl = InstallOffscreen();
  TForm dialog;
  dialog.SetBounds(20, 20, 120, 80);
  dialog.OnActivate = [&](TObject*) { EXPECT_TRUE(sdl.PushInput(dialog, TSdlInput::CloseWindow())); };
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_FALSE(dialog.Shown());
}

// A popup menu opened by SDL input shows in the form's window as the form
// composes it, and an SDL click on an item runs it; the menu key opens it
// too.
TEST(SdlOffscreen, PopupMenuShowsInTheWindowAndTakesItsClicks) {
  Session session;
  SdlBackend& sdl = InstallOffscreen();
  std::vector<std::string> log, clicked;
  TForm form;
  form.BorderStyle = bsNone;
  form.SetBounds(0, 0, 240, 160);
  InputLogControl control(log);
  control.SetBounds(10, 20, 200, 120);
  control.SetParent(&form);
  TPopupMenu menu;
  menu.Add("First", [&](TObject*) { clicked.push_back("First"); });
  menu.Add("Second", [&](TObject*) { clicked.push_back("Second"); });
  control.SetPopupMenu(&menu);
  form.Show();
  form.SetFocusedControl(&control);
  session.pump();
  auto push = [&](TSdlInput in) {
    ASSERT_TRUE(sdl.PushInput(form, in));
    ASSERT_TRUE(sdl.PollInput());
    session.pump();
  };
  push(TSdlInput::Mouse(TSdlInput::Motion, 40, 50));
  push(TSdlInput::Mouse(TSdlInput::ButtonDown, 40, 50, mbRight));
  push(TSdlInput::Mouse(TSdlInput::ButtonUp, 40, 50, mbRight));
  ASSERT_TRUE(menu.IsOpen());
  TPopupMenuWindow* w = menu.Window();
  EXPECT_EQ(w->Left(), 40);
  EXPECT_EQ(w->Top(), 50);
  sdl.PresentChanges();
  TBitmap shown;
  ASSERT_TRUE(sdl.ReadBack(form, shown));
  EXPECT_TRUE(ChangedBands(composedImage(form).get(), shown).empty()) << "the window shows the open menu";
  const TRect second = w->ItemRect(1);
  EXPECT_EQ(shown.GetPixelColor(40 + second.Right - 3, 50 + second.Top + 1), ColorToRGB(clMenu));
  const int32_t x = 40 + (second.Left + second.Right) / 2, y = 50 + (second.Top + second.Bottom) / 2;
  push(TSdlInput::Mouse(TSdlInput::Motion, x, y));
  push(TSdlInput::Mouse(TSdlInput::ButtonDown, x, y));
  push(TSdlInput::Mouse(TSdlInput::ButtonUp, x, y));
  EXPECT_FALSE(menu.IsOpen());
  EXPECT_EQ(clicked, (std::vector<std::string>{"Second"}));

  push(TSdlInput::Mouse(TSdlInput::Motion, 60, 60));
  push(TSdlInput::Keyboard(TSdlInput::KeyDown, "Application"));
  push(TSdlInput::Keyboard(TSdlInput::KeyUp, "Application"));
  EXPECT_TRUE(menu.IsOpen());
  push(TSdlInput::Keyboard(TSdlInput::KeyDown, "Escape"));
  EXPECT_FALSE(menu.IsOpen());
}

}  // namespace

}  // namespace sdloffscreen_test
