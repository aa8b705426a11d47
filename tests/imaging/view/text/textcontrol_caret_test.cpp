// Caret moves, clicks and drags on the control's own layout, driven through
// the window system. The synthetic font of the test session gives every
// character of the default font 5 x 11 pixels; the box of a 60-pixel-wide
// control holds 11 characters a line, so "aaaa bbbb cccc dddd" wraps after
// the space at 9: "aaaa bbbb " / "cccc dddd".
#include <gtest/gtest.h>

#include "platform/ui/input.h"
#include "tests/imaging/view/text/textcontrol_test_support.h"

namespace textcontrol_caret_test {

namespace {

const char* const kWrapped = "aaaa bbbb cccc dddd";

struct LaidOut : TextControlFixture {
  explicit LaidOut(const std::string& text, int32_t width = 60) {
    c->SetBounds(10, 10, width, 100);
    Lend(text);
    Paint();
  }
  // Lets the control paint, which lays the text out with the caret where it is.
  void Paint() {
    c->Update();
    session.pump();
  }
  void At(int32_t caret) {
    c->CaretPos = caret;
    Paint();
  }
};

TEST(TextControlCaret, TheLayoutWrapsAfterTheSpace) {
  LaidOut f(kWrapped);
  EXPECT_EQ(f.c->CharY[9], f.c->CharY[0]);
  EXPECT_GT(f.c->CharY[10], f.c->CharY[9]);
  EXPECT_EQ(f.c->CharX[10], f.c->CharX[0]);
  EXPECT_EQ(f.c->CharX[1] - f.c->CharX[0], 5);
}

TEST(TextControlCaret, LineKeysFollowTheWrappedLines) {
  struct Case {
    int32_t caret;
    uint16_t key;
    int32_t want;
  };
  const Case cases[] = {
      {2, VK_END, 9},     // before the breaking space
      {12, VK_HOME, 10},  // the soft line's start
      {12, VK_END, 19},   // the last line ends at the text's end
      {2, VK_DOWN, 12},   // same column on the next line
      {17, VK_UP, 7},
      {13, VK_DOWN, 13},  // no line below: nothing
      {3, VK_UP, 3},
  };
  for (const Case& k : cases) {
    LaidOut f(kWrapped);
    f.At(k.caret);
    f.driver.key(k.key);
    EXPECT_EQ(f.c->CaretPos, k.want) << "caret " << k.caret << " key " << k.key;
  }
}

// A key handled before the repaint that an edit asked for finds the
// positions invalidated: the control lays itself out first.
TEST(TextControlCaret, AMoveAfterAnEditLaysTheTextOutFirst) {
  LaidOut f(kWrapped);
  f.At(2);
  f.c->Update();
  f.driver.key(VK_END);
  EXPECT_EQ(f.c->CaretPos, 9);
  f.c->InsertChar('x');  // "aaaa bbbbx " still fits the first line
  f.driver.key(VK_HOME);
  EXPECT_EQ(f.c->CaretPos, 0);
}

TEST(TextControlCaret, LineKeysCrossLineFeeds) {
  // "abcdef" / "xy" / "longer": a line too short for the column puts the
  // caret at its start (the column is looked for on the line after it).
  LaidOut f("abcdef\nxy\nlonger", 200);
  f.At(5);
  f.driver.key(VK_DOWN);
  EXPECT_EQ(f.c->CaretPos, 7);
  f.driver.key(VK_DOWN);
  EXPECT_EQ(f.c->CaretPos, 10);
  f.driver.key(VK_END);
  EXPECT_EQ(f.c->CaretPos, 16);
  f.driver.key(VK_UP, ssShift);
  EXPECT_EQ(f.c->CaretPos, 9) << "before the line feed";
  EXPECT_EQ(f.c->SelStart, 9);
  EXPECT_EQ(f.c->SelEnd, 16);
}

TEST(TextControlCaret, UTF8CharactersAreOneCaretStepOnTheLayout) {
  // Two-byte letters: the second line's third character starts at byte 10.
  LaidOut f("\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9\xC3\xA9", 200);
  f.At(4);
  f.driver.key(VK_DOWN);
  EXPECT_EQ(f.c->CaretPos, 11);
  f.driver.key(VK_END);
  EXPECT_EQ(f.c->CaretPos, 13);
  f.driver.key(VK_HOME);
  EXPECT_EQ(f.c->CaretPos, 7);
}

TEST(TextControlCaret, ClicksDragsAndDoubleClicksOnTheLayout) {
  LaidOut f(kWrapped);
  int selects = 0;
  f.c->OnMouseSelect = [&](TObject*) { ++selects; };
  auto x = [&](int32_t p) { return f.c->CharX[p] + 1; };
  auto y = [&](int32_t p) { return f.c->CharY[p] + 3; };
  const int32_t x12 = x(12), y12 = y(12), x2 = x(2), y2 = y(2);

  f.driver.click(*f.c, x12, y12);
  EXPECT_EQ(f.c->CaretPos, 12);
  EXPECT_TRUE(f.c->Focused());
  f.driver.mouseDown(*f.c, x2, y2);
  f.driver.mouseMove(*f.c, x12, y12);
  EXPECT_EQ(f.c->SelStart, 2);
  EXPECT_EQ(f.c->SelEnd, 12);
  f.driver.mouseUp(*f.c, x12, y12);
  EXPECT_EQ(f.c->SelEnd, 12);
  f.driver.mouseMove(*f.c, x2, y2);
  EXPECT_EQ(f.c->SelEnd, 12) << "not captured after the release";
  f.session.clock().Advance(1000);
  f.driver.doubleClick(*f.c, x12, y12);
  EXPECT_EQ(f.c->SelStart, 10);
  EXPECT_EQ(f.c->SelEnd, 14);
  EXPECT_GT(selects, 3);
}

// The drag ends where the button came up, however the last moves arrive:
// the last move in one batch with the release (the capture ends before the
// move is handled), or a release reported alone past the last move.
TEST(TextControlCaret, ADragSelectsUpToWhereTheButtonCameUp) {
  for (const bool releaseAlone : {false, true}) {
    SCOPED_TRACE(releaseAlone ? "release alone" : "last move with the release");
    LaidOut f(kWrapped);
    auto x = [&](int32_t p) { return f.c->CharX[p] + 1; };
    auto y = [&](int32_t p) { return f.c->CharY[p] + 3; };
    const int32_t x12 = x(12), y12 = y(12), x2 = x(2), y2 = y(2), x5 = x(5), y5 = y(5);
    f.driver.mouseDown(*f.c, x2, y2);
    f.driver.mouseMove(*f.c, x5, y5);
    EXPECT_EQ(f.c->SelEnd, 5);
    if (releaseAlone) {
      ResetInputState();
      PostMessage(f.c->Handle(), WM_LBUTTONUP, 0, MakeLParam(x12, y12));
      f.session.pump();
    } else {
      f.driver.together([&] {
        f.driver.mouseMove(*f.c, x12, y12);
        f.driver.mouseUp(*f.c, x12, y12);
      });
    }
    EXPECT_EQ(f.c->SelStart, 2);
    EXPECT_EQ(f.c->SelEnd, 12);
    f.driver.mouseMove(*f.c, x2, y2);
    EXPECT_EQ(f.c->SelEnd, 12) << "not dragging after the release";
  }
}

}  // namespace

}  // namespace textcontrol_caret_test
