// The formatted text control's keys, caret moves, selection, mouse and
// formatting commands, on a hand-made layout of 10 x 20 cells (so the caret
// moves do not depend on the layout code), and UTF-8 text as characters.
#include <gtest/gtest.h>

#include "platform/ui/caret.h"
#include "platform/clipbrd.h"
#include "platform/ui/input.h"
#include "tests/imaging/view/text/textcontrol_test_support.h"

namespace textcontrol_keys_test {

namespace {

constexpr uint16_t kF1 = 112, kF2 = 113;

// "ab cd" / "ef gh": a0 b1 _2 c3 d4 LF5 e6 f7 _8 g9 h10, length 11.
const char* const kTwoLines = "ab cd\nef gh";

struct KeyCase {
  const char* name;
  const char* text;
  int32_t caret, selStart, selEnd;
  uint16_t key;
  TShiftState shift;
  const char* wantText;
  int32_t wantCaret, wantSelStart, wantSelEnd;
};

const KeyCase kKeyCases[] = {
    {"BackspaceDeletesBeforeTheCaret", kTwoLines, 3, 0, 0, VK_BACK, 0, "abcd\nef gh", 2, 0, 0},
    {"BackspaceAtTheStartDoesNothing", kTwoLines, 0, 0, 0, VK_BACK, 0, kTwoLines, 0, 0, 0},
    {"BackspaceDeletesTheSelection", kTwoLines, 4, 1, 4, VK_BACK, 0, "ad\nef gh", 1, 0, 0},
    {"DeleteDeletesAtTheCaret", kTwoLines, 0, 0, 0, VK_DELETE, 0, "b cd\nef gh", 0, 0, 0},
    {"DeleteAtTheEndDoesNothing", kTwoLines, 11, 0, 0, VK_DELETE, 0, kTwoLines, 11, 0, 0},
    {"DeleteDeletesTheSelection", kTwoLines, 6, 6, 9, VK_DELETE, 0, "ab cd\ngh", 6, 0, 0},
    {"EnterInsertsALineFeedAndKeepsTheSelection", kTwoLines, 3, 1, 3, VK_RETURN, 0, "ab \ncd\nef gh", 4, 1, 3},
    {"HomeGoesToTheLineStart", kTwoLines, 9, 0, 0, VK_HOME, 0, kTwoLines, 6, 0, 0},
    {"CtrlHomeGoesToTheTextStart", kTwoLines, 9, 0, 0, VK_HOME, ssCtrl, kTwoLines, 0, 0, 0},
    {"EndStopsBeforeTheLineFeed", kTwoLines, 1, 0, 0, VK_END, 0, kTwoLines, 5, 0, 0},
    {"EndOnTheLastLineGoesToTheEnd", kTwoLines, 7, 0, 0, VK_END, 0, kTwoLines, 11, 0, 0},
    {"CtrlEndReachesTheEnd", kTwoLines, 2, 0, 0, VK_END, ssCtrl, kTwoLines, 11, 0, 0},
    {"CtrlRightStopsAfterTheWord", kTwoLines, 0, 0, 0, VK_RIGHT, ssCtrl, kTwoLines, 2, 0, 0},
    {"CtrlRightCrossesTheGap", kTwoLines, 2, 0, 0, VK_RIGHT, ssCtrl, kTwoLines, 5, 0, 0},
    {"CtrlRightNeverReachesTheEnd", kTwoLines, 9, 0, 0, VK_RIGHT, ssCtrl, kTwoLines, 10, 0, 0},
    {"CtrlRightFromTheEndGoesBackOne", kTwoLines, 11, 0, 0, VK_RIGHT, ssCtrl, kTwoLines, 10, 0, 0},
    {"CtrlLeftGoesToTheWordStart", kTwoLines, 11, 0, 0, VK_LEFT, ssCtrl, kTwoLines, 9, 0, 0},
    {"CtrlLeftCrossesTheLineFeed", kTwoLines, 9, 0, 0, VK_LEFT, ssCtrl, kTwoLines, 6, 0, 0},
    {"LeftMovesOne", kTwoLines, 6, 0, 0, VK_LEFT, 0, kTwoLines, 5, 0, 0},
    {"RightMovesOne", kTwoLines, 5, 0, 0, VK_RIGHT, 0, kTwoLines, 6, 0, 0},
    {"UpKeepsTheColumn", kTwoLines, 9, 0, 0, VK_UP, 0, kTwoLines, 3, 0, 0},
    {"DownKeepsTheColumn", kTwoLines, 1, 0, 0, VK_DOWN, 0, kTwoLines, 7, 0, 0},
    {"DownFromTheLineEndGoesToTheShorterLinesEnd", "abcdef\nxy", 5, 0, 0, VK_DOWN, 0, "abcdef\nxy", 9, 0, 0},
    {"ShiftRightStartsASelection", kTwoLines, 3, 0, 0, VK_RIGHT, ssShift, kTwoLines, 4, 3, 4},
    {"ShiftLeftGrowsTheSelectionLeft", kTwoLines, 3, 3, 5, VK_LEFT, ssShift, kTwoLines, 2, 2, 5},
    {"ShiftLeftShrinksASelectionFromItsEnd", kTwoLines, 5, 3, 5, VK_LEFT, ssShift, kTwoLines, 4, 3, 4},
    {"AMoveWithoutShiftClearsTheSelection", kTwoLines, 5, 3, 5, VK_LEFT, 0, kTwoLines, 4, 0, 0},
    {"ShiftCtrlEndSelectsToTheEnd", kTwoLines, 6, 0, 0, VK_END, ssShift | ssCtrl, kTwoLines, 11, 6, 11},
};

class TextControlKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TextControlKeys, Table) {
  const KeyCase& k = GetParam();
  TextControlFixture f;
  f.Lend(k.text);
  f.c->CaretPos = k.caret;
  f.c->SelStart = k.selStart;
  f.c->SelEnd = k.selEnd;
  f.HandLayout();
  uint16_t key = k.key;
  f.c->KeyDown(key, k.shift);
  EXPECT_EQ(f.c->TextBuffer, k.wantText);
  EXPECT_EQ(f.c->TextLength, static_cast<int32_t>(std::string(k.wantText).size()));
  EXPECT_EQ(f.c->CaretPos, k.wantCaret);
  EXPECT_EQ(f.c->SelStart, k.wantSelStart);
  EXPECT_EQ(f.c->SelEnd, k.wantSelEnd);
}

INSTANTIATE_TEST_SUITE_P(Keys, TextControlKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// A key that does not move the caret leaves the selection, the current
// format and the layout as they were.
TEST(TextControlKeysStill, KeysThatDoNotMoveChangeNothing) {
  struct Still {
    int32_t caret;
    uint16_t key;
    TShiftState shift;
  };
  const Still cases[] = {{0, VK_LEFT, 0},  {11, VK_RIGHT, 0}, {6, VK_HOME, 0},     {0, VK_HOME, ssCtrl},
                         {11, VK_END, ssCtrl}, {1, VK_UP, 0},  {9, VK_DOWN, 0},     {0, VK_LEFT, ssCtrl},
                         {10, VK_RIGHT, ssCtrl}, {11, VK_END, 0}};
  for (const Still& s : cases) {
    TextControlFixture f;
    f.Lend(kTwoLines);
    f.c->CaretPos = s.caret;
    f.c->SelStart = 2;
    f.c->SelEnd = 4;
    f.HandLayout();
    const TIMCharFormat marker = MakeFormat("Marker", -30, 4);
    f.c->CurrentFormat = marker;
    uint16_t key = s.key;
    f.c->KeyDown(key, s.shift);
    SCOPED_TRACE(testing::Message() << "caret " << s.caret << " key " << s.key);
    EXPECT_EQ(f.c->CaretPos, s.caret);
    EXPECT_EQ(f.c->SelStart, 2);
    EXPECT_EQ(f.c->SelEnd, 4);
    EXPECT_TRUE(SameCharFormat(f.c->CurrentFormat, marker));
    EXPECT_EQ(f.c->CharX[1], 10) << "the layout was not invalidated";
  }
}

TEST(TextControlKeysStill, AMoveTakesTheFormatBeforeTheNewCaret) {
  TextControlFixture f;
  f.Lend("ab");
  f.c->CurrentFormat = MakeFormat("X", -30, 0);
  f.c->CharFormats = {0, 0};
  f.c->Formats.push_back(MakeFormat("Second", -9, 1));
  f.c->AssignFormat(1, f.c->Formats[1]);
  f.c->CaretPos = 2;
  f.HandLayout();
  uint16_t key = VK_LEFT;
  f.c->KeyDown(key, 0);
  EXPECT_EQ(f.c->CurrentFormat.FontNameString(), f.c->DefaultFont.Name);
  key = VK_RIGHT;
  f.HandLayout();
  f.c->KeyDown(key, 0);
  EXPECT_EQ(f.c->CurrentFormat.FontNameString(), "Second");
}

TEST(TextControlKeysStill, WordMovesOnAnEmptyTextKeepTheCaretAtZero) {
  TextControlFixture f;
  f.Lend("");
  f.HandLayout();
  for (uint16_t k : {VK_LEFT, VK_RIGHT}) {
    uint16_t key = k;
    f.c->KeyDown(key, ssCtrl);
    EXPECT_EQ(f.c->CaretPos, 0);
  }
  f.c->WordLeft();
  EXPECT_EQ(f.c->CaretPos, 0);
  f.c->WordRight();
  EXPECT_EQ(f.c->CaretPos, 0);
}

// Through the window system: keys and characters reach the control.
TEST(TextControlKeysStill, KeysAndCharactersArriveThroughTheMessagePipeline) {
  TextControlFixture f;
  f.Lend("");
  int keyPressEvents = 0;
  std::vector<uint16_t> keysDown;
  f.c->OnKeyPress = [&](TObject*, uint32_t&) { ++keyPressEvents; };
  f.c->OnKeyDown = [&](TObject*, uint16_t& k, TShiftState) { keysDown.push_back(k); };
  f.driver.type("abc");
  f.driver.key(VK_BACK);
  f.driver.key(VK_RETURN);
  EXPECT_EQ(f.c->TextBuffer, "ab\n");
  EXPECT_EQ(keyPressEvents, 0) << "the key-press event is not fired";
  EXPECT_EQ(keysDown, (std::vector<uint16_t>{VK_BACK, VK_RETURN})) << "the key-down event comes last";
  // Control characters other than those keys insert nothing.
  uint32_t tab = 9, del = 127;
  f.c->KeyPress(tab);
  f.c->KeyPress(del);
  EXPECT_EQ(f.c->TextBuffer, "ab\n");
}

TEST(TextControlKeysStill, InsertModeOffReplacesInsideAndAppendsAtTheEnd) {
  TextControlFixture f;
  f.Lend("abc");
  f.driver.key(VK_INSERT);
  EXPECT_FALSE(f.c->InsertMode);
  f.c->CaretPos = 1;
  f.driver.type("X");
  EXPECT_EQ(f.c->TextBuffer, "aXc");
  f.c->CaretPos = 3;
  f.driver.type("Y");
  EXPECT_EQ(f.c->TextBuffer, "aXcY");
  // A whole sequence is replaced.
  f.Lend("a\xC3\xA9z");
  f.c->CaretPos = 1;
  f.driver.type("b");
  EXPECT_EQ(f.c->TextBuffer, "abz");
  f.driver.key(VK_INSERT);
  EXPECT_TRUE(f.c->InsertMode);
}

TEST(TextControlKeysStill, ShiftF1AndF2StepTheFontHeight) {
  struct Step {
    int32_t height;
    uint16_t key;
    int32_t want;
  };
  const Step steps[] = {{-11, kF2, -12}, {-11, kF1, -10}, {5, kF2, 6}, {5, kF1, 4},
                        {1, kF1, 1},     {-1, kF1, 1},    {0, kF2, 1}, {0, kF1, 1}};
  for (const Step& s : steps) {
    TextControlFixture f;
    f.c->DefaultFont.SetHeight(s.height);
    f.Lend("abc");
    f.c->SelStart = 1;
    f.c->SelEnd = 3;
    uint16_t key = s.key;
    f.c->KeyDown(key, ssShift);
    SCOPED_TRACE(testing::Message() << s.height << " key " << s.key);
    EXPECT_EQ(f.c->FormatOf(0).FontHeight, s.height) << "outside the selection";
    EXPECT_EQ(f.c->FormatOf(1).FontHeight, s.want);
    EXPECT_EQ(f.c->FormatOf(2).FontHeight, s.want);
    EXPECT_EQ(f.c->CurrentFormat.FontHeight, s.want);
  }
  TextControlFixture f;
  f.Lend("abc");
  uint16_t key = kF2;
  f.c->KeyDown(key, 0);
  EXPECT_EQ(f.c->CurrentFormat.FontHeight, f.c->DefaultFont.Height()) << "F2 without Shift";
}

// ---- Formatting -----------------------------------------------------------------------

TEST(TextControlFormatting, BoldTogglesTheFirstCharactersStyleIntoEverySelectedOne) {
  TextControlFixture f;
  f.c->TextBuffer = "abcd";
  f.c->Formats = {MakeFormat("A", -12, 1 /*bold*/), MakeFormat("A", -12, 2 /*italic*/)};
  f.c->CharFormats = {0, 1, 1, 1};
  f.c->Reset();
  f.c->SelStart = 0;
  f.c->SelEnd = 3;
  f.driver.key('B', ssCtrl);
  EXPECT_EQ(f.c->FormatOf(0).FontStyle, 0);
  EXPECT_EQ(f.c->FormatOf(1).FontStyle, 0) << "the italic of the others is gone";
  EXPECT_EQ(f.c->FormatOf(2).FontStyle, 0);
  EXPECT_EQ(f.c->FormatOf(3).FontStyle, 2) << "outside the selection";
  EXPECT_EQ(f.c->CurrentFormat.FontStyle, 0);
  // Without a selection only the current format toggles.
  f.c->ClearSelection();
  f.driver.key('U', ssCtrl);
  EXPECT_EQ(f.c->CurrentFormat.FontStyle, 4);
  EXPECT_EQ(f.c->FormatOf(0).FontStyle, 0);
}

TEST(TextControlFormatting, AlignmentActsOnTheCaretsParagraph) {
  struct Case {
    int32_t caret;
    int32_t first, last;  // the paragraph's bytes
  };
  // "ab" LF "cd" LF "ef": the middle paragraph is 3..4.
  for (const Case& k : {Case{4, 3, 4}, Case{3, 3, 4}, Case{5, 3, 4}, Case{0, 0, 1}, Case{8, 6, 7}}) {
    TextControlFixture f;
    f.Lend("ab\ncd\nef");
    f.c->CharWidths.assign(9, 8);
    f.c->CaretPos = k.caret;
    f.c->SetAlignment(imtaRight);
    SCOPED_TRACE(k.caret);
    for (int32_t i = 0; i < 8; ++i)
      EXPECT_EQ(f.c->FormatOf(i).Alignment, i >= k.first && i <= k.last ? imtaRight : imtaLeft) << i;
    EXPECT_EQ(f.c->CurrentFormat.Alignment, imtaRight);
    EXPECT_EQ(f.c->CharWidths, std::vector<int32_t>(9, 8)) << "the command itself keeps the metrics";
  }
  TextControlFixture f;
  f.Lend("ab\ncd");
  f.c->CaretPos = 4;
  f.driver.key('E', ssCtrl);
  EXPECT_EQ(f.c->FormatOf(3).Alignment, imtaCenter);
  f.driver.key('J', ssCtrl);
  EXPECT_EQ(f.c->FormatOf(4).Alignment, imtaJustify);
  f.driver.key('R', ssCtrl);
  EXPECT_EQ(f.c->FormatOf(4).Alignment, imtaRight);
  f.driver.key('L', ssCtrl);
  EXPECT_EQ(f.c->FormatOf(4).Alignment, imtaLeft);
  EXPECT_EQ(f.c->FormatOf(0).Alignment, imtaLeft);
}

TEST(TextControlFormatting, FontAndBackColourGoToTheSelectionAndTheCurrentFormat) {
  TextControlFixture f;
  f.Lend("abc");
  f.c->SelStart = 1;
  f.c->SelEnd = 2;
  f.c->CharWidths.assign(4, 8);
  TFont font;
  font.Name = "Georgia";
  font.SetHeight(-31);
  font.Style = {fsBold, fsStrikeOut};
  font.Color = clGreen;
  f.c->SetFont(font);
  f.c->SetBackColor(clAqua);
  const TIMCharFormat& b = f.c->FormatOf(1);
  EXPECT_EQ(b.FontNameString(), "Georgia");
  EXPECT_EQ(b.FontHeight, -31);
  EXPECT_EQ(b.FontStyle, 1 | 8);
  EXPECT_EQ(b.FontColor, clGreen);
  EXPECT_EQ(b.BackColor, clAqua);
  EXPECT_TRUE(SameCharFormat(f.c->CurrentFormat, b));
  EXPECT_EQ(f.c->FormatOf(0).FontNameString(), f.c->DefaultFont.Name);
  EXPECT_EQ(f.c->CharWidths, (std::vector<int32_t>{8, 0, 0, 0})) << "metrics invalidated from the selection on";
  EXPECT_EQ(f.c->Formats[0].UseCount, 2);
}

// ---- UTF-8 ----------------------------------------------------------------------------

TEST(TextControlUtf8, TypedCodePointsGoInAsTheirBytes) {
  TextControlFixture f;
  f.Lend("");
  f.driver.type("\xC3\xA9\xE2\x82\xAC\xE6\xBC\xA2");  // é € 漢
  EXPECT_EQ(f.c->TextBuffer, "\xC3\xA9\xE2\x82\xAC\xE6\xBC\xA2");
  EXPECT_EQ(f.c->TextLength, 8);
  EXPECT_EQ(f.c->CaretPos, 8);
}

TEST(TextControlUtf8, TheCaretStopsOnlyBetweenSequences) {
  TextControlFixture f;
  f.Lend("\xC3\xA9\xE2\x82\xAC\xE6\xBC\xA2");
  f.c->CaretPos = 8;
  std::vector<int32_t> stops;
  for (int i = 0; i < 4; ++i) {
    f.HandLayout();
    uint16_t key = VK_LEFT;
    f.c->KeyDown(key, 0);
    stops.push_back(f.c->CaretPos);
  }
  EXPECT_EQ(stops, (std::vector<int32_t>{5, 2, 0, 0}));
  stops.clear();
  for (int i = 0; i < 4; ++i) {
    f.HandLayout();
    uint16_t key = VK_RIGHT;
    f.c->KeyDown(key, ssShift);
    stops.push_back(f.c->CaretPos);
  }
  EXPECT_EQ(stops, (std::vector<int32_t>{2, 5, 8, 8}));
  EXPECT_EQ(f.c->SelStart, 0);
  EXPECT_EQ(f.c->SelEnd, 8);
}

TEST(TextControlUtf8, BackspaceAndDeleteRemoveWholeSequences) {
  TextControlFixture f;
  f.Lend("\xC3\xA9\xE2\x82\xAC\xE6\xBC\xA2");
  f.c->CaretPos = 8;
  f.driver.key(VK_BACK);
  EXPECT_EQ(f.c->TextBuffer, "\xC3\xA9\xE2\x82\xAC");
  f.c->CaretPos = 2;
  f.driver.key(VK_DELETE);
  EXPECT_EQ(f.c->TextBuffer, "\xC3\xA9");
  EXPECT_EQ(f.c->CharFormats.size(), 2u);
  EXPECT_EQ(f.c->Formats[0].UseCount, 2);
}

TEST(TextControlUtf8, EveryByteOfASequenceHasOneFormat) {
  TextControlFixture f;
  f.Lend("");
  f.c->CurrentFormat = MakeFormat("A", -10, 0);
  f.driver.type("\xC3\xA9");
  f.c->CurrentFormat = MakeFormat("B", -10, 0);
  f.driver.type("\xE2\x82\xAC" "a");
  EXPECT_EQ(f.c->CharFormats, (std::vector<int32_t>{0, 0, 1, 1, 1, 1}));
  // A selection over the euro sign reformats all its bytes.
  f.c->SelStart = 2;
  f.c->SelEnd = 5;
  f.c->ToggleStyle(fsItalic);
  EXPECT_EQ(f.c->CharFormats[2], f.c->CharFormats[3]);
  EXPECT_EQ(f.c->CharFormats[3], f.c->CharFormats[4]);
  EXPECT_EQ(f.c->FormatOf(4).FontStyle, 2);
  EXPECT_EQ(f.c->FormatOf(5).FontStyle, 0);
}

TEST(TextControlUtf8, WordMovesNeverLandInsideASequence) {
  TextControlFixture f;
  f.Lend("ab \xC3\xA9");  // the last character is two bytes
  f.c->CaretPos = 3;
  f.c->WordRight();
  EXPECT_EQ(f.c->CaretPos, 3) << "clamped to the last character's start";
  f.c->CaretPos = 0;
  f.c->WordRight();
  EXPECT_EQ(f.c->CaretPos, 2);
  f.c->CaretPos = 5;
  f.c->WordLeft();
  EXPECT_EQ(f.c->CaretPos, 3);
}

TEST(TextControlUtf8, BytesOutsideWellFormedSequencesAreCharactersOfTheirOwn) {
  TextControlFixture f;
  // A stray continuation byte, a cut-short sequence, then a whole one.
  f.Lend("a\x80" "b\xE2\x82" "c\xE2\x82\xAC");
  std::vector<int32_t> starts;
  for (int32_t p = 0; p < f.c->TextLength; p = f.c->NextCharPos(p)) starts.push_back(p);
  EXPECT_EQ(starts, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(f.c->CharByteCount(6), 3);
  EXPECT_EQ(f.c->CharStart(8), 6);
  EXPECT_EQ(f.c->PrevCharPos(9), 6);
}

// ---- Mouse ----------------------------------------------------------------------------

TEST(TextControlMouse, APressPlacesTheCaretAndShiftExtendsFromTheAnchor) {
  TextControlFixture f;
  f.Lend(kTwoLines);
  int selects = 0;
  f.c->OnMouseSelect = [&](TObject* sender) {
    EXPECT_EQ(sender, f.c);
    ++selects;
  };
  f.HandLayout();
  f.c->MouseDown(mbLeft, ssLeft, 25, 5);
  EXPECT_EQ(f.c->CaretPos, 2);
  EXPECT_EQ(f.c->AnchorX, 25);
  f.HandLayout();
  f.c->MouseDown(mbLeft, ssLeft | ssShift, 45, 25);
  EXPECT_EQ(f.c->CaretPos, 10);
  EXPECT_EQ(f.c->SelStart, 2);
  EXPECT_EQ(f.c->SelEnd, 10);
  EXPECT_EQ(f.c->AnchorX, 45);
  EXPECT_EQ(selects, 2);
  f.HandLayout();
  f.c->MouseDown(mbLeft, ssLeft, 5, 5);
  EXPECT_EQ(f.c->SelEnd, 0) << "a plain press clears the selection";
  EXPECT_EQ(f.c->CaretPos, 0);
}

TEST(TextControlMouse, DraggingSelectsOnlyWhileTheMouseIsCaptured) {
  TextControlFixture f;
  f.Lend(kTwoLines);
  f.HandLayout();
  f.c->MouseDown(mbLeft, ssLeft, 15, 5);
  f.HandLayout();
  f.c->MouseMove(ssLeft, 45, 25);
  EXPECT_EQ(f.c->SelEnd, 0) << "not captured";
  SetCapture(f.c->Handle());
  f.c->MouseMove(ssLeft, 45, 25);
  EXPECT_EQ(f.c->SelStart, 1);
  EXPECT_EQ(f.c->SelEnd, 10);
  f.HandLayout();
  f.c->MouseMove(ssLeft, 5, 5);  // back before the anchor
  EXPECT_EQ(f.c->SelStart, 0);
  EXPECT_EQ(f.c->SelEnd, 1);
  ReleaseCapture();
}

TEST(TextControlMouse, ADoubleClickSelectsTheWholeWord) {
  struct Case {
    int32_t x, y;
    int32_t selStart, selEnd;
  };
  // On "cd" at its first letter, on the last word of the text, on a space
  // (the word before it).
  for (const Case& k : {Case{35, 5, 3, 5}, Case{45, 5, 3, 5}, Case{35, 25, 9, 11}, Case{45, 25, 9, 11},
                        Case{25, 5, 0, 2}}) {
    TextControlFixture f;
    f.Lend(kTwoLines);
    f.HandLayout();
    f.c->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(k.x, k.y));
    SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
    EXPECT_EQ(f.c->SelStart, k.selStart);
    EXPECT_EQ(f.c->SelEnd, k.selEnd);
  }
}

// ---- Messages -------------------------------------------------------------------------

TEST(TextControlMessages, CreationStylesAndTheShortcutDefaults) {
  TextControlFixture f;
  EXPECT_TRUE(f.c->ControlStyle & csOpaque);
  EXPECT_EQ(f.c->Cursor, crIBeam);
  EXPECT_EQ(f.c->BackBuffer.PixelFormat(), pf24bit);
  EXPECT_TRUE(f.c->InsertMode);
  EXPECT_EQ(f.c->Zoom, 1.0);
  const uint32_t cls = f.c->WindowParams().WindowClassStyle;
  EXPECT_EQ(cls & (CS_HREDRAW | CS_VREDRAW), 0u);
  EXPECT_NE(cls & CS_DBLCLKS, 0u);
  const std::array<TShortCut, 12> defaults = {scCtrl | 'L', scCtrl | 'E', scCtrl | 'R', scCtrl | 'J',
                                              scCtrl | 'C', scCtrl | 'X', scCtrl | 'V', scCtrl | 'F',
                                              scCtrl | 'B', scCtrl | 'I', scCtrl | 'U', scCtrl | 'G'};
  EXPECT_EQ(TextEditShortcuts, defaults);
  StartupIMTextControl();
  EXPECT_GE(TextMemoClipboardFormat, 0xC000u);
  EXPECT_EQ(GetClipboardFormatName(TextMemoClipboardFormat), "IMAGING TEXTMEMO");
}

TEST(TextControlMessages, CharactersEraseSizeAndFocus) {
  TextControlFixture f;
  f.Lend("");
  EXPECT_EQ(f.c->Perform(CN_CHAR, 'q', 0), 1);
  EXPECT_EQ(f.c->TextBuffer, "q");
  EXPECT_EQ(f.c->Perform(WM_ERASEBKGND, 0, 0), 0);
  f.c->CharWidths[0] = 9;
  f.c->SetBounds(10, 10, 250, 120);
  EXPECT_EQ(f.c->CharWidths[0], 0) << "a size change invalidates the metrics";
  ASSERT_TRUE(CreateCaret(f.c->Handle(), 0, 0, 12));
  ShowCaret(f.c->Handle());
  f.c->Perform(WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(CaretState().Owner, 0u) << "losing the focus destroys the caret";
}

TEST(TextControlMessages, SpecialKeysAreWantedAndPassedToKeyUp) {
  TextControlFixture f;
  std::vector<uint16_t> keysUp;
  f.c->OnKeyUp = [&](TObject*, uint16_t& k, TShiftState) { keysUp.push_back(k); };
  std::vector<uint16_t> wanted;
  for (uint16_t k : {VK_TAB, VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN,
                     VK_ESCAPE, uint16_t('A'), VK_INSERT})
    if (f.c->Perform(CM_WANTSPECIALKEY, k, 0) == 1) wanted.push_back(k);
  const std::vector<uint16_t> expected = {VK_TAB, VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
  EXPECT_EQ(wanted, expected);
  EXPECT_EQ(keysUp, expected);
}

}  // namespace

}  // namespace textcontrol_keys_test
