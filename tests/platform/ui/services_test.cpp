// The small services of the window system: caret, cursors, screen,
// settable metrics, the locale's language and the processor flag.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sysmetrics.h"
#include "platform/ui/caret.h"
#include "platform/ui/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace services_test {

namespace {

TEST(Services, OneCaretPerThread) {
  Session session;
  TForm& host = session.hostForm(100, 100);
  TCustomControl a, b;
  a.SetParent(&host);
  b.SetParent(&host);
  EXPECT_FALSE(SetCaretPos(1, 1)) << "no caret yet";
  ASSERT_TRUE(CreateCaret(a.Handle(), 0, 1, 12));
  EXPECT_FALSE(CaretState().Visible()) << "a new caret is hidden";
  EXPECT_TRUE(ShowCaret(a.Handle()));
  EXPECT_TRUE(SetCaretPos(5, 7));
  TCaretState s = CaretState();
  EXPECT_TRUE(s.Visible());
  EXPECT_EQ(s.Pos.X, 5);
  EXPECT_EQ(s.Height, 12);
  EXPECT_FALSE(HideCaret(b.Handle())) << "not b's caret";
  ASSERT_TRUE(CreateCaret(b.Handle(), 0, 2, 10));  // replaces a's
  EXPECT_EQ(CaretState().Owner, b.Handle());
  EXPECT_FALSE(ShowCaret(a.Handle()));
  EXPECT_TRUE(HideCaret(0));
  EXPECT_EQ(CaretState().ShowCount, -1);
  EXPECT_TRUE(DestroyCaret());
  EXPECT_FALSE(DestroyCaret());
  EXPECT_FALSE(CreateCaret(0x5, 0, 1, 1)) << "no such window";
}

TEST(Services, CursorsAndTheirRegistry) {
  Session session;
  EXPECT_EQ(Screen().Cursors(crDefault), LoadStandardCursor(crArrow));
  EXPECT_NE(Screen().Cursors(crHourGlass), 0u);
  EXPECT_NE(Screen().Cursors(crHourGlass), Screen().Cursors(crIBeam));
  EXPECT_EQ(Screen().Cursors(1234), Screen().Cursors(crDefault)) << "an unset number shows the default";
  const uintptr_t module = 0x400000;
  TCursorImage image;
  image.HotX = 3;
  const HCURSOR zoom = RegisterCursorImage(module, "ZOOMIN", image);
  EXPECT_EQ(LoadCursor(module, "ZOOMIN"), zoom);
  EXPECT_EQ(LoadCursor(module, "NOSUCH"), 0u);
  EXPECT_EQ(LoadCursor(module + 1, "ZOOMIN"), 0u);
  ASSERT_NE(CursorImage(zoom), nullptr);
  EXPECT_EQ(CursorImage(zoom)->HotX, 3);
  Screen().SetCursors(1, zoom);
  EXPECT_EQ(Screen().Cursors(1), zoom);
  const HCURSOR before = SetCursor(zoom);
  EXPECT_EQ(SetCursor(before), zoom);
}

TEST(Services, TheCursorFollowsTheControlUnderTheMouse) {
  Session session;
  TForm& host = session.hostForm(100, 100);
  Driver driver(session);
  TCustomControl cross, plain;
  cross.Cursor = crCross;
  cross.SetBounds(0, 0, 50, 50);
  cross.SetParent(&host);
  plain.SetBounds(50, 0, 50, 50);
  plain.SetParent(&host);
  driver.hover(cross, 5, 5);
  EXPECT_EQ(GetCursor(), Screen().Cursors(crCross));
  driver.hover(plain, 5, 5);
  EXPECT_EQ(GetCursor(), Screen().Cursors(crDefault));
  Screen().Cursor = crHourGlass;  // forced for the whole screen
  driver.hover(cross, 6, 6);
  EXPECT_EQ(GetCursor(), Screen().Cursors(crHourGlass));
  Screen().Cursor = crDefault;
}

TEST(Services, ApplicationKnowsItsProgramFile) {
  EXPECT_NE(Application().ExeName.find("test_platform"), std::string::npos) << Application().ExeName;
}

TEST(Services, ScreenAndSettableMetrics) {
  Session session;
  EXPECT_EQ(Screen().PixelsPerInch(), 96);
  EXPECT_EQ(Screen().Width(), 1024);
  EXPECT_EQ(Screen().Height(), 768);
  EXPECT_EQ(GetDeviceCaps(0, BITSPIXEL), 24);
  struct Metric {
    int32_t index, value;
  };
  for (Metric m : {Metric{SM_CXEDGE, 2}, {SM_CXBORDER, 1}, {SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17},
                   {SM_REMOTESESSION, 0}, {SM_SWAPBUTTON, 0}, {SM_CXDOUBLECLK, 4}})
    EXPECT_EQ(GetSystemMetrics(m.index), m.value) << m.index;
  // A wider bar changes every client area computed after it.
  TForm& host = session.hostForm(100, 100);
  TCustomControl c;
  c.SetBounds(0, 0, 50, 50);
  c.SetParent(&host);
  SetSystemMetric(SM_CXVSCROLL, 20);
  c.ScrollBar(true).Shown = true;
  EXPECT_EQ(c.ClientWidth(), 30);
  ResetSystemMetrics();
  EXPECT_EQ(c.ClientWidth(), 33);
}

TEST(Services, LocaleLanguageFromItsName) {
  struct Case {
    const char* name;
    int32_t primary, sub;
  };
  const Case cases[] = {{"el_GR.UTF-8", 0x08, 1}, {"ru_RU.UTF-8", 0x19, 1}, {"de_DE@euro", 0x07, 1},
                        {"C", 0x09, 1},           {"zh_TW.UTF-8", 0x04, 1}, {"zh_CN.UTF-8", 0x04, 2},
                        {"", 0x09, 1},            {"pt", 0x16, 1}};
  for (const Case& c : cases) {
    const int32_t id = LanguageIdFromLocaleName(c.name);
    EXPECT_EQ(id & 0x3FF, c.primary) << c.name;
    EXPECT_EQ(id >> 10, c.sub) << c.name;
  }
  EXPECT_EQ(LanguageIdFromLocaleName(nullptr) & 0x3FF, 0x09);
  Session session;  // the session fixes English
  EXPECT_EQ(LocalePrimaryLanguage(), 0x09);
  SetLocaleLanguageHook([] { return 0x0408; });
  EXPECT_EQ(LocalePrimaryLanguage(), 8);
  SetLocaleLanguageHook([] { return 0x0819; });
  EXPECT_EQ(LocalePrimaryLanguage(), 25);
}

TEST(Services, MmxAnswersLikeTheProcessor) {
#if defined(__x86_64__)
  EXPECT_TRUE(CpuHasMmx()) << "every x86-64 processor has MMX";
#else
  (void)CpuHasMmx();
#endif
}

}  // namespace

}  // namespace services_test
