// The vector control's keyboard and focus around text editing: the keys it
// asks for, Escape on the control, keys handed to a single selected plug-in,
// the focus passed on to a showing editor, and the character set the
// user's language gives the control's font.
#include <gtest/gtest.h>

#include "platform/sysmetrics.h"
#include "tests/imaging/view/vect/vect_textedit_fixture.h"

namespace vect_textedit_keys_test {

namespace {

using VectEditKeys = VectEdit;

TEST_F(VectEditKeys, AsksForArrowsAndCharacters) {
  Show();
  EXPECT_EQ(view->Perform(WM_GETDLGCODE, 0, 0), 129);
}

TEST_F(VectEditKeys, EscapeOnTheControlEndsAnEdit) {
  Show();
  const ObjectHandle h = AddText("Hello", 10, 10, 60, 22);
  Edit(h);
  driver.type("A");
  // The control gets Escape when the program gives it the keys back.
  uint16_t key = VK_ESCAPE;
  view->Perform(WM_KEYDOWN, key, 0);
  EXPECT_EQ(view->EditedObject, -1);
  EXPECT_FALSE(view->TextEditor->Visible());
  EXPECT_EQ(TextOf(h), "AHello") << "Escape on the control keeps the change";
}

// A plug-in that counts the keys it is given.
struct KeyPlugin : TIMVPluginObject {
  std::shared_ptr<std::vector<uint16_t>> keys = std::make_shared<std::vector<uint16_t>>();
  std::unique_ptr<TIMVPluginObject> Clone() override {
    auto p = std::make_unique<KeyPlugin>();
    p->keys = keys;
    return p;
  }
  void KeyDown(uint16_t& Key, TShiftState Shift) override { keys->push_back(Key | (Shift & ssCtrl ? 0x8000 : 0)); }
};

TEST_F(VectEditKeys, KeysReachASingleSelectedPlugin) {
  Show();
  TIMVItemRecord r = Rec(vikPlugin, 5, 5, 30, 30);
  auto plugin = std::make_unique<KeyPlugin>();
  auto keys = plugin->keys;
  r.Plugin = std::move(plugin);
  const ObjectHandle p = view->AppendObject(r);
  const ObjectHandle box = view->AppendObject(Rec(vikBox, 40, 40, 60, 60));
  view->SelectObject(p);
  driver.key('K');
  driver.key('L', ssCtrl);
  // Every key down, the Ctrl key's own included, with the shift state.
  EXPECT_EQ(*keys, (std::vector<uint16_t>{'K', VK_CONTROL | 0x8000, 'L' | 0x8000}));
  // Not with a second object selected, nor with a plain box alone.
  view->SelectObject(box);
  driver.key('M');
  view->DeselectAll();
  view->SelectObject(box);
  driver.key('N');
  EXPECT_EQ(keys->size(), 3u);
}

TEST_F(VectEditKeys, TheFocusGoesOnToTheShowingEditor) {
  Show();
  TEdit* other = TComponent::CreateOwned<TEdit>(form);
  other->SetBounds(500, 10, 100, 20);
  other->SetParent(&form);
  session.pump();
  const ObjectHandle t = AddText("Hello", 10, 10, 60, 22);
  const ObjectHandle m = AddMemo("ab", {}, {});
  for (const ObjectHandle h : {t, m}) {
    Edit(h);
    TWinControl& editor = h == t ? static_cast<TWinControl&>(*view->TextEditor) : *view->MemoEditor;
    other->SetFocus();
    view->SetFocus();
    session.pump();
    EXPECT_TRUE(editor.Focused()) << h;
    EXPECT_FALSE(view->Focused()) << h;
    view->CancelInteraction();
  }
  // Without an edit the control keeps it.
  other->SetFocus();
  view->SetFocus();
  EXPECT_TRUE(view->Focused());
}

// Greek and Russian users get their character set on the control's font
// (and the editor's) when an edit starts; others keep the font's.
struct CharsetCase {
  const char* name;
  int32_t languageId;
  TFontCharset charset;
};

const CharsetCase kCharsetCases[] = {
    {"Greek", 0x0408, 161},
    {"Russian", 0x0419, 204},
    {"English", 0x0409, DEFAULT_CHARSET},
    {"German", 0x0407, DEFAULT_CHARSET},
};

class VectEditCharset : public VectEdit, public ::testing::WithParamInterface<CharsetCase> {};

TEST_P(VectEditCharset, FollowsTheUsersLanguage) {
  const CharsetCase& c = GetParam();
  SetLocaleLanguageHook([id = c.languageId] { return id; });
  Show();
  const ObjectHandle t = AddText("Hello", 10, 10, 60, 22);
  EXPECT_EQ(view->Font.Charset, DEFAULT_CHARSET) << "nothing before an edit";
  Edit(t);
  EXPECT_EQ(view->Font.Charset, c.charset);
  EXPECT_EQ(view->TextEditor->Font.Charset, c.charset);
  view->CancelInteraction();
  const ObjectHandle m = AddMemo("ab", {}, {});
  Edit(m);
  EXPECT_EQ(view->MemoEditor->DefaultFont.Charset, c.charset);
  SetLocaleLanguageHook(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Languages, VectEditCharset, ::testing::ValuesIn(kCharsetCases),
                         CaseName());

}  // namespace

}  // namespace vect_textedit_keys_test
