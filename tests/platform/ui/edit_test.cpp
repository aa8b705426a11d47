// The text edit as a user drives it: typing, the editing keys on whole code
// points, the selection, undo, the limits, and what a subclass can take.
#include "platform/ui/edit.h"

#include <gtest/gtest.h>

#include "platform/globalmem.h"
#include "platform/sysutils.h"
#include "platform/clipbrd.h"
#include "platform/ui/caret.h"
#include "platform/ui/input.h"
#include "tests/platform/ui/ui_test_support.h"

namespace edit_test {

namespace {

struct EditFixture {
  Session session;
  Driver driver{session};
  TForm& form = session.hostForm(300, 200);
  TEdit* edit = TComponent::CreateOwned<TEdit>(form);
  int changes = 0;

  EditFixture() {
    edit->SetBounds(10, 10, 200, 21);
    edit->SetParent(&form);
    edit->OnChange = [this](TObject*) { ++changes; };
    edit->SetFocus();
    session.pump();
  }
};

TEST(Edit, TypingInsertsAtTheCaretAndFiresOnChangePerCharacter) {
  EditFixture f;
  f.driver.type("héllo");
  EXPECT_EQ(f.edit->Text(), "héllo");
  EXPECT_EQ(f.edit->SelStart(), 5);
  EXPECT_EQ(f.changes, 5);
  EXPECT_TRUE(f.edit->Modified);
  // The caret follows the text.
  EXPECT_EQ(CaretState().Owner, f.edit->WindowHandle());
  EXPECT_TRUE(CaretState().Visible());
  EXPECT_EQ(CaretState().Pos.X, f.edit->CaretX());
  EXPECT_GT(CaretState().Pos.X, 1);
}

// Each row: text typed, then keys; the text, selection start and length after.
struct KeyCase {
  const char* name;
  const char* typed;
  std::vector<std::pair<uint16_t, TShiftState>> keys;
  const char* text;
  int32_t selStart, selLength;
};

TEST(Edit, EditingKeysActOnWholeCodePoints) {
  const std::vector<KeyCase> cases = {
      {"backspace removes a two-byte letter", "aé", {{VK_BACK, 0}}, "a", 1, 0},
      {"backspace removes a four-byte sign", "x😀", {{VK_BACK, 0}}, "x", 1, 0},
      {"left then delete removes the sign", "x😀y", {{VK_LEFT, 0}, {VK_LEFT, 0}, {VK_DELETE, 0}}, "xy", 1, 0},
      {"shift+left selects one code point", "ab€", {{VK_LEFT, ssShift}}, "ab€", 2, 1},
      {"shift+home selects to the start", "añb", {{VK_LEFT, 0}, {VK_HOME, ssShift}}, "añb", 0, 2},
      {"backspace removes the selection", "abcd", {{VK_LEFT, ssShift}, {VK_LEFT, ssShift}, {VK_BACK, 0}}, "ab", 2, 0},
      {"delete at the end does nothing", "ab", {{VK_DELETE, 0}}, "ab", 2, 0},
      {"backspace at the start does nothing", "ab", {{VK_HOME, 0}, {VK_BACK, 0}}, "ab", 0, 0},
      {"left collapses a selection to its start", "abc", {{VK_HOME, ssShift}, {VK_LEFT, 0}}, "abc", 0, 0},
      {"ctrl+left jumps over a word", "one two", {{VK_LEFT, ssCtrl}}, "one two", 4, 0},
      {"ctrl+backspace removes a word", "one two", {{VK_BACK, ssCtrl}}, "one ", 4, 0},
      {"ctrl+a selects everything", "éé", {{'A', ssCtrl}}, "éé", 0, 2},
      {"end after home", "abc", {{VK_HOME, 0}, {VK_END, 0}}, "abc", 3, 0},
      {"up and down move like left and right", "abc", {{VK_UP, 0}, {VK_UP, 0}, {VK_DOWN, 0}}, "abc", 2, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditFixture f;
    f.driver.type(c.typed);
    for (auto [key, shift] : c.keys) f.driver.key(key, shift);
    EXPECT_EQ(f.edit->Text(), c.text);
    EXPECT_EQ(f.edit->SelStart(), c.selStart);
    EXPECT_EQ(f.edit->SelLength(), c.selLength);
  }
}

TEST(Edit, TypingReplacesTheSelectionAndControlCharactersAreNotInserted) {
  EditFixture f;
  f.driver.type("abc");
  f.driver.key(VK_LEFT, ssShift);
  f.driver.key(VK_LEFT, ssShift);
  f.driver.type("Ω\t\x01\x7f");
  EXPECT_EQ(f.edit->Text(), "aΩ");
  EXPECT_EQ(f.edit->SelStart(), 2);
}

TEST(Edit, UndoTakesBackTheLastChangeAndUndoingTwiceRedoes) {
  EditFixture f;
  f.edit->SetText("start");
  EXPECT_FALSE(f.edit->CanUndo());  // a program's text is not a user's change
  EXPECT_FALSE(f.edit->Modified);
  f.driver.key(VK_END);
  f.driver.type(" ab");  // one typed run: one step
  ASSERT_TRUE(f.edit->CanUndo());
  const int before = f.changes;
  EXPECT_EQ(f.edit->Perform(WM_UNDO, 0, 0), 1);
  EXPECT_EQ(f.edit->Text(), "start");
  EXPECT_EQ(f.changes, before + 1);
  EXPECT_EQ(f.edit->Perform(WM_UNDO, 0, 0), 1);
  EXPECT_EQ(f.edit->Text(), "start ab");

  // A deletion is its own step; typing after it starts a new one.
  f.driver.key(VK_BACK);
  EXPECT_EQ(f.edit->Text(), "start a");
  f.driver.type("z");
  f.driver.key('Z', ssCtrl);
  EXPECT_EQ(f.edit->Text(), "start a");
  f.driver.key('Z', ssCtrl);
  EXPECT_EQ(f.edit->Text(), "start az");

  // Moving the caret ends the typed run.
  f.edit->SetText("");
  f.driver.type("ab");
  f.driver.key(VK_LEFT);
  f.driver.key(VK_RIGHT);
  f.driver.type("cd");
  f.edit->Undo();
  EXPECT_EQ(f.edit->Text(), "ab");
}

TEST(Edit, MaxLengthAndReadOnlyLimitTheUserNotTheProgram) {
  EditFixture f;
  f.edit->MaxLength = 3;
  f.driver.type("abcd");
  EXPECT_EQ(f.edit->Text(), "abc");
  f.edit->SetSelStart(1);
  f.edit->SetSelText("XYZ");  // only what fits
  EXPECT_EQ(f.edit->Text(), "abc");
  f.edit->SetSelStart(1);
  f.edit->SetSelLength(1);
  f.edit->SetSelText("€€");
  EXPECT_EQ(f.edit->Text(), "a€c");
  f.edit->SetText("longer than three");
  EXPECT_EQ(f.edit->Text(), "longer than three");

  f.edit->MaxLength = 0;
  f.edit->ReadOnly = true;
  f.edit->SetText("fixed");
  const int before = f.changes;
  f.driver.type("x");
  f.driver.key(VK_BACK);
  f.driver.key(VK_HOME, ssShift);  // moving and selecting still work
  EXPECT_EQ(f.edit->Text(), "fixed");
  EXPECT_EQ(f.changes, before);
  EXPECT_EQ(f.edit->SelLength(), 0);
  f.driver.key(VK_END, ssShift);
  EXPECT_EQ(f.edit->SelLength(), 5);
}

TEST(Edit, SelectionPropertiesClampAndSelTextReplaces) {
  EditFixture f;
  f.edit->SetText("a€b");
  f.edit->SetSelStart(1);
  f.edit->SetSelLength(99);
  EXPECT_EQ(f.edit->SelLength(), 2);
  EXPECT_EQ(f.edit->SelText(), "€b");
  f.edit->SetSelText("\xff!");  // malformed bytes become U+FFFD
  EXPECT_EQ(f.edit->Text(), "a\xEF\xBF\xBD!");
  EXPECT_EQ(f.edit->SelStart(), 3);
  f.edit->SetSelStart(-4);
  EXPECT_EQ(f.edit->SelStart(), 0);
}

std::string ClipboardText() {
  if (!OpenClipboard()) return "<busy>";
  std::string text = "<none>";
  const HGLOBAL block = GetClipboardData(CF_TEXT);
  if (const uint8_t* bytes = GlobalLock(block)) {
    const size_t size = GlobalSize(block);
    text.assign(reinterpret_cast<const char*>(bytes), size);
    text.resize(std::min(text.find('\0'), size));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return text;
}

void PutClipboardText(const std::string& bytes) {
  ASSERT_TRUE(OpenClipboard());
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::copy(bytes.begin(), bytes.end(), GlobalLock(block));
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

TEST(Edit, CutCopyAndPasteGoThroughTheClipboardAsUtf8Text) {
  ResetClipboard();
  EditFixture f;
  f.driver.type("añ€b");
  f.driver.key(VK_LEFT);
  f.driver.key(VK_LEFT, ssShift);
  f.driver.key(VK_LEFT, ssShift);
  f.driver.key('C', ssCtrl);
  EXPECT_EQ(ClipboardText(), "ñ€");
  f.driver.key('X', ssCtrl);
  EXPECT_EQ(f.edit->Text(), "ab");
  f.driver.key(VK_END);
  f.driver.key('V', ssCtrl);
  f.driver.key(VK_INSERT, ssShift);
  EXPECT_EQ(f.edit->Text(), "abñ€ñ€");
  f.edit->Undo();  // one paste is one step
  EXPECT_EQ(f.edit->Text(), "abñ€");

  // One line of a longer text, cut to the limit; no zero needed at the end.
  PutClipboardText("xyz\r\nsecond");
  f.edit->SetText("");
  f.edit->MaxLength = 2;
  f.driver.key('V', ssCtrl);
  EXPECT_EQ(f.edit->Text(), "xy");

  // Nothing selected: the clipboard keeps what it had. Busy: nothing moves.
  f.edit->MaxLength = 0;
  f.driver.key('C', ssCtrl);
  EXPECT_EQ(ClipboardText(), "xyz\r\nsecond");
  f.edit->SelectAll();
  SetClipboardBusyForOpens(1);
  f.driver.key('X', ssCtrl);
  EXPECT_EQ(f.edit->Text(), "xy");
  EXPECT_EQ(ClipboardText(), "xyz\r\nsecond");

  // Read-only: copies, but neither cuts nor pastes.
  f.edit->ReadOnly = true;
  f.edit->SelectAll();
  f.driver.key(VK_DELETE, ssShift);
  EXPECT_EQ(f.edit->Text(), "xy");
  EXPECT_EQ(ClipboardText(), "xyz\r\nsecond");
  f.driver.key(VK_INSERT, ssCtrl);
  EXPECT_EQ(ClipboardText(), "xy");
  f.driver.key('V', ssCtrl);
  EXPECT_EQ(f.edit->Text(), "xy");
  ResetClipboard();
}

// A subclass that wants Tab and swallows its character, as an in-place
// editor does.
class TabEdit : public TEdit {
 public:
  std::vector<std::string> keysSeen;

 protected:
  void CMWantSpecialKey(TMessage& m) override {
    TEdit::CMWantSpecialKey(m);
    if (m.WParam == VK_TAB) m.Result = 1;
  }
  void KeyDown(uint16_t& Key, TShiftState Shift) override {
    keysSeen.push_back("down " + std::to_string(Key));
    TEdit::KeyDown(Key, Shift);
  }
  void KeyPress(uint32_t& Key) override {
    if (Key == '\t') Key = 0;
    TEdit::KeyPress(Key);
  }
};

TEST(Edit, TabGoesToTheFormUnlessASubclassWantsIt) {
  Session session;
  Driver driver(session);
  TForm& form = session.hostForm(300, 200);
  auto* first = TComponent::CreateOwned<TEdit>(form);
  first->SetParent(&form);
  auto* second = TComponent::CreateOwned<TabEdit>(form);
  second->SetBounds(0, 40, 100, 21);
  second->SetParent(&form);
  first->SetFocus();
  session.pump();
  EXPECT_EQ(first->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
  driver.key(VK_TAB);
  EXPECT_TRUE(second->Focused());  // the form moved the focus
  driver.key(VK_TAB);
  EXPECT_TRUE(second->Focused());  // the subclass kept it
  EXPECT_EQ(second->keysSeen, std::vector<std::string>{"down 9"});
  driver.type("a\tb");
  EXPECT_EQ(second->Text(), "ab");
}

TEST(Edit, OnKeyDownCanEatAKeyAndOnKeyPressACharacter) {
  EditFixture f;
  f.edit->SetText("abc");
  f.edit->OnKeyDown = [](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_BACK) key = 0;
  };
  f.edit->OnKeyPress = [](TObject*, uint32_t& key) {
    if (key == 'x') key = 0;
  };
  f.driver.key(VK_END);
  f.driver.key(VK_BACK);
  f.driver.type("xy");
  EXPECT_EQ(f.edit->Text(), "abcy");
}

TEST(Edit, AHandlerMayFreeTheEditFromItsKeyOrChangeEvent) {
  EditFixture f;
  f.edit->OnKeyDown = [&f](TObject*, uint16_t&, TShiftState) { f.form.RemoveComponent(f.edit).reset(); };
  f.driver.key(VK_BACK);
  EXPECT_EQ(f.form.ControlCount(), 0);
  EXPECT_EQ(CaretState().Owner, HWND(0));  // its caret went with it

  EditFixture g;
  g.edit->OnChange = [&g](TObject*) { g.edit->Release(); };
  g.driver.type("ab");
  EXPECT_EQ(g.form.ControlCount(), 0);
}

TEST(Edit, MouseClickPlacesTheCaretAndDragSelects) {
  EditFixture f;
  f.edit->SetText("abcdef");
  EXPECT_EQ(f.edit->PositionAt(f.edit->CaretX()), 0);
  f.edit->SetSelStart(2);
  const int32_t x2 = f.edit->CaretX();
  f.edit->SetSelStart(5);
  const int32_t x5 = f.edit->CaretX();
  f.driver.mouseDown(*f.edit, x2, 5);
  EXPECT_EQ(f.edit->SelStart(), 2);
  f.driver.mouseMove(*f.edit, x5, 5);
  f.driver.mouseUp(*f.edit, x5, 5);
  EXPECT_EQ(f.edit->SelStart(), 2);
  EXPECT_EQ(f.edit->SelLength(), 3);
  EXPECT_EQ(f.edit->SelText(), "cde");

  // A double click selects the word under the mouse.
  f.edit->SetText("one two three");
  f.edit->SetSelStart(5);
  const int32_t inTwo = f.edit->CaretX();
  f.edit->SetSelStart(0);
  f.session.clock().Advance(1000);
  f.driver.doubleClick(*f.edit, inTwo, 5);
  EXPECT_EQ(f.edit->SelText(), "two");
}

TEST(Edit, AutoSizeBorderAndCtl3DSetTheHeightAndFrame) {
  Session session;
  TForm& form = session.hostForm(300, 200);
  auto* edit = TComponent::CreateOwned<TEdit>(form);
  edit->SetParent(&form);
  session.pump();
  TCanvas& canvas = edit->Canvas();
  canvas.Font = edit->Font;
  const int32_t line = canvas.TextHeight("Ag");
  EXPECT_EQ(edit->Height(), line + 8);
  EXPECT_EQ(edit->FrameWidth(), 2);
  edit->SetCtl3D(false);
  EXPECT_EQ(edit->FrameWidth(), 1);
  EXPECT_EQ(edit->Height(), line + 6);
  edit->SetBorderStyle(bsNone);
  EXPECT_EQ(edit->FrameWidth(), 0);
  EXPECT_EQ(edit->ClientWidth(), edit->Width());

  TFont big = edit->Font;
  big.SetHeight(-30);
  big.Charset = 161;
  edit->SetFont(big);
  canvas.Font = edit->Font;
  EXPECT_EQ(edit->Height(), canvas.TextHeight("Ag") + 6);
  EXPECT_EQ(edit->Font.Charset, 161);

  edit->SetAutoSize(false);
  edit->SetHeight(50);
  edit->SetFont(form.Font);
  EXPECT_EQ(edit->Height(), 50);
}

}  // namespace

}  // namespace edit_test
