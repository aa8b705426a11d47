// The formatted text control's keyboard, caret movement, selection, mouse and
// formatting commands. Caret moves work on the positions of the last layout
// (CharX, CharY, CaretX, CaretY) and always land on a character start.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "imaging/view/text/imtextcontrol.h"
#include "platform/encoding.h"
#include "platform/ui/input.h"

namespace detail {
namespace {

constexpr uint16_t kVkF1 = 112;
constexpr uint16_t kVkF2 = 113;

int32_t At(const std::vector<int32_t>& v, int32_t i, int32_t missing) {
  return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : missing;
}

// A font height one step larger or smaller, kept inside int32; 0 becomes 1.
int32_t StepHeight(int32_t h, int32_t step) {
  int64_t r = h < 0 ? static_cast<int64_t>(h) - step : h > 0 ? static_cast<int64_t>(h) + step : 0;
  r = std::clamp<int64_t>(r, -std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max());
  return r == 0 ? 1 : static_cast<int32_t>(r);
}

}  // namespace
}  // namespace detail

// ---- Typing and keys ------------------------------------------------------------------

void TIMTextControl::KeyPress(uint32_t& Key) {
  // Typed code points go in as their UTF-8 bytes; surrogates and values past
  // the last code point are no characters.
  if (Key >= 32 && Key != 127 && Key <= 0x10FFFF && !(Key >= 0xD800 && Key <= 0xDFFF)) {
    std::string bytes;
    AppendUtf8(bytes, static_cast<char32_t>(Key));
    DeleteSelection();
    if (!InsertMode) DeleteChar(CaretPos);
    InsertChar(bytes);
  }
  // The key-press event is not fired: the control paints at once instead.
  Paint();
}

void TIMTextControl::KeyDown(uint16_t& Key, TShiftState Shift) {
  const int32_t oldCaret = CaretPos;
  bool movement = false;
  const bool ctrl = (Shift & ssCtrl) != 0;
  switch (Key) {
    case VK_BACK:
      if (SelStart < SelEnd) {
        DeleteSelection();
        Update();
      } else if (CaretPos > 0) {
        CaretPos = PrevCharPos(CaretPos);
        DeleteChar(CaretPos);
        Update();
      }
      break;
    case VK_RETURN:
      // The selection and the insert mode are left as they are.
      InsertChar('\n');
      Update();
      break;
    case VK_END:
      movement = true;
      if (ctrl)
        CaretPos = TextLength;
      else
        LineEnd();
      break;
    case VK_HOME:
      movement = true;
      if (ctrl)
        CaretPos = 0;
      else
        LineStart();
      break;
    case VK_LEFT:
      movement = true;
      if (ctrl)
        WordLeft();
      else if (CaretPos > 0)
        CaretPos = PrevCharPos(CaretPos);
      break;
    case VK_UP:
      movement = true;
      LineUp();
      break;
    case VK_RIGHT:
      movement = true;
      if (ctrl)
        WordRight();
      else if (CaretPos < TextLength)
        CaretPos = NextCharPos(CaretPos);
      break;
    case VK_DOWN:
      movement = true;
      LineDown();
      break;
    case VK_INSERT:
      InsertMode = !InsertMode;
      break;
    case VK_DELETE:
      if (SelStart < SelEnd)
        DeleteSelection();
      else
        DeleteChar(CaretPos);
      Update();
      break;
    case detail::kVkF1:
      if (Shift & ssShift) {
        ShrinkFont();
        Update();
      }
      break;
    case detail::kVkF2:
      if (Shift & ssShift) {
        GrowFont();
        Update();
      }
      break;
    default:
      break;
  }
  if (movement && CaretPos != oldCaret) {
    CopyFormat(CaretPos - 1, CurrentFormat);
    ExtendSelection(oldCaret, Shift);
    Update();
  }
  RunShortcut(Key, Shift);
  TCustomControl::KeyDown(Key, Shift);
}

bool TIMTextControl::RunShortcut(uint16_t Key, TShiftState Shift) {
  const TShortCut pressed = ShortCut(Key, Shift);
  for (int entry = 0; entry < static_cast<int>(TextEditShortcuts.size()); ++entry) {
    if (TextEditShortcuts[static_cast<size_t>(entry)] == 0 || TextEditShortcuts[static_cast<size_t>(entry)] != pressed)
      continue;
    // The dialogs belong to formatted text only.
    if (UniformFormat && (entry == kShortcutFont || entry == kShortcutBackColor)) continue;
    switch (entry) {
      case kShortcutAlignLeft: SetAlignment(imtaLeft); Update(); break;
      case kShortcutAlignCenter: SetAlignment(imtaCenter); Update(); break;
      case kShortcutAlignRight: SetAlignment(imtaRight); Update(); break;
      case kShortcutJustify: SetAlignment(imtaJustify); Update(); break;
      case kShortcutCopy: CopyToClipboard(); break;
      case kShortcutCut:
        CopyToClipboard();
        DeleteSelection();
        Update();
        break;
      case kShortcutPaste:
        DeleteSelection();
        PasteFromClipboard();
        Update();
        break;
      case kShortcutFont: ExecuteFontDialog(); break;
      case kShortcutBold: ToggleStyle(fsBold); Update(); break;
      case kShortcutItalic: ToggleStyle(fsItalic); Update(); break;
      case kShortcutUnderline: ToggleStyle(fsUnderline); Update(); break;
      case kShortcutBackColor: ExecuteBackColorDialog(); break;
      default: break;
    }
    return true;
  }
  return false;
}

// ---- Caret movement -------------------------------------------------------------------

void TIMTextControl::RefreshLayout() {
  const size_t n = std::min(CharY.size(), static_cast<size_t>(TextLength) + 1);
  if (n > 0 && std::find(CharY.begin(), CharY.begin() + static_cast<std::ptrdiff_t>(n), -1) == CharY.begin() + static_cast<std::ptrdiff_t>(n))
    return;
  Paint();
}

void TIMTextControl::LineStart() {
  RefreshLayout();
  int32_t p = CaretPos;
  while (p > 0 && detail::At(CharY, p, -1) >= CaretY) p = PrevCharPos(p);
  if (p > 0) p = NextCharPos(p);
  CaretPos = p;
}

void TIMTextControl::LineEnd() {
  RefreshLayout();
  int32_t p = CaretPos;
  while (p < TextLength && detail::At(CharY, p, -1) == CaretY) p = NextCharPos(p);
  if (p < TextLength) p = PrevCharPos(p);
  CaretPos = p;
}

void TIMTextControl::LineUp() {
  RefreshLayout();
  int32_t found = CaretPos;
  while (found > 0 && detail::At(CharY, found, -1) >= CaretY) found = PrevCharPos(found);
  const int32_t lineTop = detail::At(CharY, found, -1);
  if (lineTop >= CaretY) return;  // still the caret's own line
  int32_t p = found;
  while (p > 0 && detail::At(CharX, p, -1) > CaretX) p = PrevCharPos(p);
  const int32_t next = NextCharPos(p);
  if (next <= TextLength && next != p && detail::At(CharY, next, -1) == detail::At(CharY, p, -1) &&
      std::abs(detail::At(CharX, next, -1) - CaretX) < std::abs(detail::At(CharX, p, -1) - CaretX))
    p = next;
  if (detail::At(CharY, p, -1) != lineTop) p = found;
  CaretPos = p;
}

void TIMTextControl::LineDown() {
  RefreshLayout();
  int32_t found = CaretPos;
  while (found < TextLength && detail::At(CharY, found, -1) == CaretY) found = NextCharPos(found);
  const int32_t lineTop = detail::At(CharY, found, -1);
  if (lineTop == CaretY) return;
  int32_t p = found;
  while (p < TextLength && detail::At(CharX, p, -1) < CaretX) p = NextCharPos(p);
  const int32_t prev = PrevCharPos(p);
  if (prev != p && detail::At(CharY, prev, -1) == detail::At(CharY, p, -1) &&
      std::abs(detail::At(CharX, prev, -1) - CaretX) < std::abs(detail::At(CharX, p, -1) - CaretX))
    p = prev;
  if (detail::At(CharY, p, -1) != lineTop) p = found;
  CaretPos = p;
}

void TIMTextControl::WordLeft() {
  // Bytes of 32 or less are single-byte characters, so the byte walks below
  // stop only on character starts, or inside a word, which the next walk leaves.
  int32_t p = CaretPos - 1;
  while (p >= 1 && ByteAt(p) <= 32) --p;
  while (p > 0 && ByteAt(p) > 32) --p;
  if (p < TextLength && ByteAt(p) <= 32) ++p;
  // An empty text clamps to the empty range 0..-1: the caret stays at 0.
  CaretPos = TextLength > 0 ? CharStart(std::clamp(p, 0, TextLength - 1)) : 0;
}

void TIMTextControl::WordRight() {
  int32_t p = CaretPos < TextLength ? NextCharPos(CaretPos) : CaretPos + 1;
  while (p < TextLength && ByteAt(p) <= 32) ++p;
  while (p < TextLength && ByteAt(p) > 32) ++p;
  // Never the end of the text: the last character's start at most.
  CaretPos = TextLength > 0 ? CharStart(std::clamp(p, 0, TextLength - 1)) : 0;
}

void TIMTextControl::CaretFromPoint(int32_t X, int32_t Y) {
  RefreshLayout();
  int32_t p = 0;
  while (p < TextLength && detail::At(CharY, p, -1) < Y) p = NextCharPos(p);
  if (p > 0 && detail::At(CharY, p, -1) >= Y) p = PrevCharPos(p);
  while (p >= 0 && X < detail::At(CharX, p, -1) - 1) p = p == 0 ? -1 : PrevCharPos(p);
  CaretPos = std::max(p, 0);
  CopyFormat(CaretPos - 1, CurrentFormat);
}

void TIMTextControl::ExtendSelection(int32_t OldCaret, TShiftState Shift) {
  if (!(Shift & ssShift)) {
    ClearSelection();
    return;
  }
  if (SelEnd == 0) {
    SelStart = OldCaret;
    SelEnd = CaretPos;
  } else if (OldCaret < CaretPos) {
    if (SelEnd < CaretPos)
      SelEnd = CaretPos;
    else
      SelStart = CaretPos;
  } else {
    if (CaretPos < SelStart)
      SelStart = CaretPos;
    else
      SelEnd = CaretPos;
  }
  if (SelEnd < SelStart) std::swap(SelStart, SelEnd);
}

// ---- Mouse ----------------------------------------------------------------------------

void TIMTextControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  buttonsHeld_ = static_cast<uint8_t>(buttonsHeld_ | (1u << Button));
  lastDragPoint_ = TPoint{X, Y};
  if (!Focused() && CanFocus()) SetFocus();
  if (Shift & ssShift) {
    CaretFromPoint(AnchorX, AnchorY);
    const int32_t anchorCaret = CaretPos;
    CaretFromPoint(X, Y);
    if (CaretPos != anchorCaret) {
      ExtendSelection(anchorCaret, Shift);
      Update();
    }
    AnchorX = X;
    AnchorY = Y;
  } else {
    AnchorX = X;
    AnchorY = Y;
    ClearSelection();
    CaretFromPoint(X, Y);
  }
  Update();
  DoMouseSelect();
}

void TIMTextControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // Dragging: the mouse captured by a press whose button is still held (a
  // move queued before the press finds the capture already taken).
  if (!HandleAllocated() || GetCapture() != WindowHandle() || !(Shift & (ssLeft | ssRight | ssMiddle))) return;
  DragSelectTo(Shift, X, Y);
}

void TIMTextControl::DragSelectTo(TShiftState Shift, int32_t X, int32_t Y) {
  lastDragPoint_ = TPoint{X, Y};
  ClearSelection();
  CaretFromPoint(AnchorX, AnchorY);
  const int32_t anchorCaret = CaretPos;
  CaretFromPoint(X, Y);
  if (CaretPos != anchorCaret) {
    // Dragging selects from the anchor whatever the shift keys.
    ExtendSelection(anchorCaret, Shift | ssShift);
    Update();
  }
  DoMouseSelect();
}

void TIMTextControl::WMLButtonDblClk(TMessage& Message) {
  if (TextLength <= 0) return;
  ClearSelection();
  int32_t start, end;
  const int32_t at = CaretPos < TextLength ? CaretPos : PrevCharPos(CaretPos);
  if (ByteAt(at) > 32) {
    // The word the pressed character belongs to, whole: also when the press
    // was on its first character or on the last word of the text.
    start = at;
    while (start > 0 && ByteAt(start - 1) > 32) --start;
    end = at;
    while (end < TextLength && ByteAt(end) > 32) ++end;
  } else {
    WordLeft();
    start = CaretPos;
    WordRight();
    // Back from the next word's start over the gap to the word's last
    // character, then past it.
    end = CaretPos;
    if (end > 0) --end;
    while (end > 0 && ByteAt(end) <= 32) --end;
    end = std::max(NextCharPos(end), start);
  }
  CopyFormat(end - 1, CurrentFormat);
  SelStart = start;
  SelEnd = end;
  CaretPos = end;
  Update();
}

void TIMTextControl::DoMouseSelect() {
  if (OnMouseSelect) OnMouseSelect(this);
}

// ---- Formatting -----------------------------------------------------------------------

template <class Change>
void TIMTextControl::ChangeSelectionFormat(Change change) {
  const int32_t s = CharStart(SelStart);
  const int32_t e = CharStart(SelEnd);
  if (s < e) {
    for (int32_t p = s; p < e; p = NextCharPos(p)) {
      TIMCharFormat f = FormatOf(p);
      change(f);
      // Every byte of the character keeps the same record.
      const int32_t next = NextCharPos(p);
      for (int32_t b = p; b < next; ++b) AssignFormat(b, f);
    }
    InvalidateMetrics(s, TextLength + 1 - s);
  }
  change(CurrentFormat);
}

void TIMTextControl::SetFont(const TFont& Font) {
  ChangeSelectionFormat([&](TIMCharFormat& f) {
    f.SetFontName(Font.Name);
    f.FontHeight = Font.Height();
    f.SetStyles(Font.Style);
    f.FontColor = Font.Color;
  });
}

void TIMTextControl::SetBackColor(TColor Color) {
  ChangeSelectionFormat([&](TIMCharFormat& f) { f.BackColor = Color; });
}

void TIMTextControl::GrowFont() {
  ChangeSelectionFormat([](TIMCharFormat& f) { f.FontHeight = detail::StepHeight(f.FontHeight, 1); });
}

void TIMTextControl::ShrinkFont() {
  ChangeSelectionFormat([](TIMCharFormat& f) { f.FontHeight = detail::StepHeight(f.FontHeight, -1); });
}

void TIMTextControl::ToggleStyle(TFontStyle Style) {
  const uint8_t bit = static_cast<uint8_t>(1u << Style);
  if (CharStart(SelStart) < CharStart(SelEnd)) {
    // The first selected character decides; every selected character gets
    // its whole new style set.
    const uint8_t styles = static_cast<uint8_t>(FormatOf(CharStart(SelStart)).FontStyle ^ bit);
    ChangeSelectionFormat([&](TIMCharFormat& f) { f.FontStyle = styles; });
  } else {
    CurrentFormat.FontStyle = static_cast<uint8_t>(CurrentFormat.FontStyle ^ bit);
  }
}

void TIMTextControl::SetAlignment(TIMTextAlign Align) {
  int32_t start = std::clamp(CaretPos, 0, TextLength);
  while (start > 0 && ByteAt(start - 1) != '\n') --start;
  int32_t end = std::clamp(CaretPos, 0, TextLength);
  while (end < TextLength && ByteAt(end) != '\n') ++end;
  for (int32_t p = start; p < end; ++p) {
    TIMCharFormat f = FormatOf(p);
    f.Alignment = Align;
    AssignFormat(p, f);
  }
  CurrentFormat.Alignment = Align;
}
