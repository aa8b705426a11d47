// The keyboard and focus of the vector control and of its two text editors:
// Enter and Escape end an edit, F2 starts one, keys reach a selected
// plug-in, the focus passes on to a showing editor, and the character set
// of the control's font follows the user's language.
#include <cstdint>

#include "imaging/view/text/imtextcontrol.h"
#include "imaging/view/text/imtextedit.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectkinds.h"
#include "platform/sysmetrics.h"
#include "platform/ui/input.h"

namespace detail {
namespace {

constexpr uint16_t kKeyF2 = 113;
// Primary language ids of the user's locale and the character sets their
// scripts need.
constexpr int32_t kLangGreek = 8;
constexpr int32_t kLangRussian = 25;
constexpr TFontCharset kGreekCharset = 161;
constexpr TFontCharset kRussianCharset = 204;

}  // namespace
}  // namespace detail

void TImagingVect::ApplyLocaleCharset() {
  TFontCharset charset = Font.Charset;
  switch (LocalePrimaryLanguage()) {
    case detail::kLangGreek: charset = detail::kGreekCharset; break;
    case detail::kLangRussian: charset = detail::kRussianCharset; break;
    default: return;
  }
  if (charset == Font.Charset) return;
  TFont f = Font;
  f.Charset = charset;
  SetFont(f);
  // The editors' fonts were set before; they take the set as well.
  TextEditor->Font.Charset = charset;
  MemoEditor->DefaultFont.Charset = charset;
}

void TImagingVect::TextEditorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
  const TIMVTableUse inUse(ObjectTable);
  if (OnTextKeyDown) OnTextKeyDown(Sender, Key, Shift);
  if (Key == VK_RETURN) {
    Key = 0;
    CancelInteraction();
    DoVectorialChanged();
  } else if (Key == VK_ESCAPE) {
    Key = 0;
    // The edit's own one-step undo takes back the last change only.
    TextEditor->Perform(WM_UNDO, 0, 0);
    CancelInteraction();
  }
}

void TImagingVect::MemoEditorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift) {
  const TIMVTableUse inUse(ObjectTable);
  if (OnTextKeyDown) OnTextKeyDown(Sender, Key, Shift);
  // Enter is a line feed of the memo; only Escape ends the edit.
  if (Key == VK_ESCAPE) {
    Key = 0;
    CancelInteraction();
  }
}

void TImagingVect::KeyDown(uint16_t& Key, TShiftState Shift) {
  const TIMVTableUse inUse(ObjectTable);
  if (Key == VK_ESCAPE) {
    EndTextEdit();
    EditedObject = -1;
  } else if (Key == detail::kKeyF2 && !SelectedObjects.empty()) {
    ObjectHandle h = SelectedObjects.front();
    if (h == kHandleNewest) h = ObjectCount() - 1;
    if (h >= 0 && h < ObjectCount()) {
      const uint8_t kind = ObjectTable[static_cast<size_t>(h)].Kind;
      if (KindDesc(kind).Editor != TIMVEditor::None) {
        EditedObject = h;
        StartTextEdit();
      }
    }
  }
  TImagingView::KeyDown(Key, Shift);
}

void TImagingVect::WMKeyDown(TMessage& Message) {
  const TIMVTableUse inUse(ObjectTable);
  TImagingView::WMKeyDown(Message);
  if (SelectedObjects.size() != 1) return;
  ObjectHandle h = SelectedObjects.front();
  if (h == kHandleNewest) h = ObjectCount() - 1;
  if (h < 0 || h >= ObjectCount()) return;
  TIMVPluginObject* plugin = RecordPlugin(ObjectTable[static_cast<size_t>(h)]);
  if (plugin == nullptr) return;
  uint16_t key = static_cast<uint16_t>(Message.WParam);
  plugin->KeyDown(key, KeyDataShiftState(Message.LParam));
}

void TImagingVect::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TImagingVect::WMSetFocus(TMessage& Message) {
  TImagingView::WMSetFocus(Message);
  // While an editor shows, the keys belong to it.
  if (TextEditActive >= 0) {
    TWinControl& editor = TextEditIsMemo ? static_cast<TWinControl&>(*MemoEditor) : *TextEditor;
    if (editor.Visible() && editor.CanFocus()) editor.SetFocus();
  }
  Invalidate();
}

void TImagingVect::WMKillFocus(TMessage& Message) {
  TImagingView::WMKillFocus(Message);
  Invalidate();
}
