#include "platform/ui/edit.h"

#include <algorithm>

#include "platform/encoding.h"
#include "platform/globalmem.h"
#include "platform/ui/caret.h"
#include "platform/clipbrd.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/forms.h"
#include "platform/ui/input.h"
#include "platform/ui/plainlook.h"

namespace {

// Pixels between the client edge and the text on the left and right.
constexpr int32_t kTextMargin = 1;

std::u32string Decode(const std::string& utf8) {
  std::u32string out;
  size_t pos = 0;
  while (pos < utf8.size()) out.push_back(NextCodePoint(utf8, pos));
  return out;
}

std::string Encode(const std::u32string& text, size_t from = 0, size_t count = std::u32string::npos) {
  std::string out;
  const size_t end = count == std::u32string::npos ? text.size() : std::min(text.size(), from + count);
  for (size_t i = from; i < end; ++i) AppendUtf8(out, text[i]);
  return out;
}

bool IsWordChar(char32_t c) {
  return c != U' ' && c != U'\t' && c != U'\u00A0';
}

}  // namespace

TEdit::TEdit() {
  Color = clWindow;
  Cursor = crIBeam;
  // Paint covers the whole client area.
  ControlStyle |= csOpaque;
  SetBounds(0, 0, 121, 21);
  AdjustHeight();
}

TEdit::~TEdit() {
  if (upDown_) upDown_->SetAssociate(nullptr);
  if (HandleAllocated() && CaretState().Owner == WindowHandle()) DestroyCaret();
}

// ---- Text and selection -----------------------------------------------------------------

std::string TEdit::Text() const { return Encode(text_); }

void TEdit::SetText(const std::string& text) {
  std::u32string decoded = Decode(text);
  if (decoded == text_) return;
  text_ = std::move(decoded);
  anchor_ = caret_ = 0;
  scroll_ = 0;
  hasUndo_ = false;
  typingRun_ = false;
  Modified = false;
  TextChanged();
}

int32_t TEdit::SelStart() const { return std::min(anchor_, caret_); }

int32_t TEdit::SelLength() const { return std::abs(caret_ - anchor_); }

void TEdit::SetSelStart(int32_t value) {
  value = std::clamp(value, 0, TextLength());
  anchor_ = caret_ = value;
  typingRun_ = false;
  ScrollToCaret();
  Invalidate();
}

void TEdit::SetSelLength(int32_t value) {
  const int32_t start = SelStart();
  anchor_ = start;
  caret_ = std::clamp(start + std::max(value, 0), 0, TextLength());
  typingRun_ = false;
  ScrollToCaret();
  Invalidate();
}

std::string TEdit::SelText() const { return Encode(text_, static_cast<size_t>(SelStart()), static_cast<size_t>(SelLength())); }

void TEdit::SetSelText(const std::string& text) {
  std::u32string with = Decode(text);
  if (MaxLength > 0) {
    const int64_t room = static_cast<int64_t>(MaxLength) - (TextLength() - SelLength());
    if (room <= 0)
      with.clear();
    else if (static_cast<int64_t>(with.size()) > room)
      with.resize(static_cast<size_t>(room));
  }
  ReplaceRange(SelStart(), SelStart() + SelLength(), with, false);
}

void TEdit::SelectAll() {
  anchor_ = 0;
  caret_ = TextLength();
  typingRun_ = false;
  ScrollToCaret();
  Invalidate();
}

void TEdit::ClearSelection() {
  if (SelLength() > 0) ReplaceRange(SelStart(), SelStart() + SelLength(), std::u32string(), false);
}

void TEdit::Undo() {
  if (!hasUndo_) return;
  std::swap(text_, undo_.Text);
  std::swap(anchor_, undo_.Anchor);
  std::swap(caret_, undo_.Caret);
  typingRun_ = false;
  Modified = true;
  TextChanged();
}

void TEdit::ReplaceRange(int32_t from, int32_t to, const std::u32string& with, bool typing) {
  if (from == to && with.empty()) return;
  // A typed character right after the typed run joins the run's undo step.
  const bool joins = typing && typingRun_ && hasUndo_ && anchor_ == caret_ && from == caret_;
  if (!joins) {
    undo_ = TUndoStep{text_, anchor_, caret_};
    hasUndo_ = true;
  }
  text_.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), with);
  anchor_ = caret_ = from + static_cast<int32_t>(with.size());
  typingRun_ = typing;
  Modified = true;
  TextChanged();
}

void TEdit::TextChanged() {
  ScrollToCaret();
  Invalidate();
  UpdateCaret();
  Change();
}

void TEdit::Change() {
  if (OnChange) OnChange(this);
}

void TEdit::MoveCaret(int32_t to, bool extend) {
  to = std::clamp(to, 0, TextLength());
  caret_ = to;
  if (!extend) anchor_ = to;
  typingRun_ = false;
  ScrollToCaret();
  Invalidate();
  UpdateCaret();
}

int32_t TEdit::WordLeft(int32_t from) const {
  int32_t i = from;
  while (i > 0 && !IsWordChar(text_[static_cast<size_t>(i - 1)])) --i;
  while (i > 0 && IsWordChar(text_[static_cast<size_t>(i - 1)])) --i;
  return i;
}

int32_t TEdit::WordRight(int32_t from) const {
  const int32_t n = TextLength();
  int32_t i = from;
  while (i < n && IsWordChar(text_[static_cast<size_t>(i)])) ++i;
  while (i < n && !IsWordChar(text_[static_cast<size_t>(i)])) ++i;
  return i;
}

// ---- Size, border and font --------------------------------------------------------------

void TEdit::SetAutoSize(bool value) {
  if (autoSize_ == value) return;
  autoSize_ = value;
  AdjustHeight();
}

void TEdit::SetBorderStyle(TBorderStyle value) {
  if (value != bsNone) value = bsSingle;
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  RecreateWnd();
  AdjustHeight();
}

void TEdit::SetCtl3D(bool value) {
  const bool changed = value != Ctl3D();
  TCustomControl::SetCtl3D(value);
  if (!changed) return;
  RecreateWnd();
  AdjustHeight();
}

void TEdit::SetParent(TWinControl* parent) {
  TCustomControl::SetParent(parent);
  AdjustHeight();
}

void TEdit::FontChanged() {
  TCustomControl::FontChanged();
  AdjustHeight();
  if (Focused()) {
    // The caret takes the new line height.
    DestroyCaret();
    TMessage m;
    WMSetFocus(m);
  }
}

void TEdit::AdjustHeight() {
  if (!autoSize_) return;
  TCanvas& canvas = Canvas();
  PrepareCanvas(canvas);
  // One line of text plus the inner margins and the frame: 8 pixels with
  // the sunken edge, 6 with a line or none.
  const int32_t height = canvas.TextHeight("Ag") + (Ctl3D() && borderStyle_ == bsSingle ? 8 : 6);
  if (height != Height()) SetHeight(height);
}

void TEdit::BoundsChanged(int32_t oldWidth, int32_t oldHeight) {
  TCustomControl::BoundsChanged(oldWidth, oldHeight);
  ScrollToCaret();
  UpdateCaret();
}

void TEdit::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
  if (borderStyle_ == bsSingle) {
    if (Ctl3D())
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

// ---- Geometry ---------------------------------------------------------------------------

void TEdit::PrepareCanvas(TCanvas& canvas) { canvas.Font = Font; }

int32_t TEdit::TextX(int32_t position) {
  TCanvas& canvas = Canvas();
  PrepareCanvas(canvas);
  position = std::clamp(position, 0, TextLength());
  return kTextMargin - scroll_ + canvas.TextWidth(Encode(text_, 0, static_cast<size_t>(position)));
}

int32_t TEdit::CaretX() { return TextX(caret_); }

int32_t TEdit::PositionAt(int32_t x) {
  int32_t best = 0, bestDistance = INT32_MAX;
  int32_t previous = INT32_MIN;
  for (int32_t i = 0; i <= TextLength(); ++i) {
    const int32_t at = TextX(i);
    const int32_t distance = std::abs(at - x);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
    // Boundaries only move right: past x nothing gets nearer.
    if (at > x && previous > x) break;
    previous = at;
  }
  return best;
}

void TEdit::ScrollToCaret() {
  const int32_t width = ClientWidth();
  if (width <= 0) return;
  const int32_t x = CaretX();
  if (x >= width - kTextMargin)
    scroll_ += x - (width - kTextMargin) + 1;
  else if (x < kTextMargin)
    scroll_ = std::max(0, scroll_ - (kTextMargin - x));
  // No blank beyond the text's end while the text could fill the box.
  const int32_t full = TextX(TextLength()) + scroll_ + kTextMargin + 1;
  scroll_ = std::clamp(scroll_, 0, std::max(0, full - width));
}

void TEdit::UpdateCaret() {
  if (!HandleAllocated() || CaretState().Owner != WindowHandle()) return;
  const int32_t height = CaretState().Height;
  SetCaretPos(CaretX(), std::max(0, (ClientHeight() - height) / 2));
}

// ---- Painting ---------------------------------------------------------------------------

void TEdit::Paint() {
  TCanvas& canvas = Canvas();
  // Measuring sets the canvas font: every place is worked out first.
  const int32_t x0 = TextX(0);
  const bool showSelection = SelLength() > 0 && Focused();
  const int32_t x1 = TextX(SelStart()), x2 = TextX(SelStart() + SelLength());
  PrepareCanvas(canvas);
  const TRect client = ClientRect();
  PlainFill(canvas, client, Color);
  const int32_t textHeight = canvas.TextHeight("Ag");
  const int32_t y = std::max(0, (client.Height() - textHeight) / 2);
  canvas.Font.Color = Enabled() ? Font.Color : clGrayText;
  canvas.Brush.Style = bsClear;
  canvas.TextOut(x0, y, Text());
  // The selection shows while the edit has the focus.
  if (showSelection) {
    PlainFill(canvas, TRect{x1, y, x2, y + textHeight}, clHighlight);
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = clHighlightText;
    canvas.TextOut(x1, y, SelText());
  }
  canvas.Brush.Style = bsSolid;
}

// ---- Keys, characters and the mouse -----------------------------------------------------

void TEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
  std::weak_ptr<bool> alive = AliveToken();
  TCustomControl::KeyDown(Key, Shift);
  // OnKeyDown may have freed the control.
  if (alive.expired()) return;
  if (Key == 0) return;
  const bool extend = (Shift & ssShift) != 0;
  const bool ctrl = (Shift & ssCtrl) != 0;
  if (upDown_ && upDown_->ArrowKeys && (Key == VK_UP || Key == VK_DOWN)) {
    upDown_->UserStep(Key == VK_UP ? btNext : btPrev);
    return;
  }
  switch (Key) {
    case VK_LEFT:
    case VK_UP:
      if (!extend && SelLength() > 0 && !ctrl)
        MoveCaret(SelStart(), false);
      else
        MoveCaret(ctrl ? WordLeft(caret_) : caret_ - 1, extend);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      if (!extend && SelLength() > 0 && !ctrl)
        MoveCaret(SelStart() + SelLength(), false);
      else
        MoveCaret(ctrl ? WordRight(caret_) : caret_ + 1, extend);
      break;
    case VK_HOME: MoveCaret(0, extend); break;
    case VK_END: MoveCaret(TextLength(), extend); break;
    case VK_BACK:
    case VK_DELETE: {
      if (Key == VK_DELETE && extend && !ctrl) {
        Perform(WM_CUT, 0, 0);
        break;
      }
      if (ReadOnly) break;
      if (SelLength() > 0) {
        ClearSelection();
        break;
      }
      const bool back = Key == VK_BACK;
      const int32_t other = back ? (ctrl ? WordLeft(caret_) : caret_ - 1) : (ctrl ? WordRight(caret_) : caret_ + 1);
      if (other < 0 || other > TextLength()) break;
      ReplaceRange(std::min(caret_, other), std::max(caret_, other), std::u32string(), false);
      break;
    }
    case 'A':
      if (ctrl) SelectAll();
      break;
    case 'Z':
      if (ctrl && !ReadOnly) Undo();
      break;
    case 'X':
      if (ctrl) Perform(WM_CUT, 0, 0);
      break;
    case 'C':
      if (ctrl) Perform(WM_COPY, 0, 0);
      break;
    case 'V':
      if (ctrl) Perform(WM_PASTE, 0, 0);
      break;
    case VK_INSERT:
      if (ctrl)
        Perform(WM_COPY, 0, 0);
      else if (extend)
        Perform(WM_PASTE, 0, 0);
      break;
    default: break;
  }
}

void TEdit::KeyPress(uint32_t& Key) { TCustomControl::KeyPress(Key); }

void TEdit::WMChar(TMessage& Message) {
  const auto c = static_cast<char32_t>(Message.WParam);
  if (ReadOnly || c < 0x20 || c == 0x7F || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
  if (MaxLength > 0 && TextLength() - SelLength() >= MaxLength) return;
  ReplaceRange(SelStart(), SelStart() + SelLength(), std::u32string(1, c), true);
  Message.Result = 0;
}

void TEdit::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

void TEdit::WMSetFocus(TMessage& Message) {
  TCustomControl::WMSetFocus(Message);
  if (!HandleAllocated()) return;
  TCanvas& canvas = Canvas();
  PrepareCanvas(canvas);
  CreateCaret(WindowHandle(), 0, 1, canvas.TextHeight("Ag"));
  UpdateCaret();
  ShowCaret(WindowHandle());
  // The selection appears with the focus.
  Invalidate();
}

void TEdit::WMKillFocus(TMessage& Message) {
  TCustomControl::WMKillFocus(Message);
  if (HandleAllocated() && CaretState().Owner == WindowHandle()) DestroyCaret();
  selecting_ = false;
  Invalidate();
}

void TEdit::WMUndo(TMessage& Message) {
  if (ReadOnly || !hasUndo_) {
    Message.Result = 0;
    return;
  }
  Undo();
  Message.Result = 1;
}

bool TEdit::CopySelection() {
  if (SelLength() == 0 || !OpenClipboard(WindowHandle())) return false;
  const std::string text = SelText();
  bool copied = false;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
  if (uint8_t* bytes = GlobalLock(block)) {
    std::copy(text.begin(), text.end(), bytes);
    bytes[text.size()] = 0;
    GlobalUnlock(block);
    EmptyClipboard();
    copied = SetClipboardData(CF_TEXT, block) != 0;
    if (!copied) GlobalFree(block);
  }
  CloseClipboard();
  return copied;
}

void TEdit::WMCopy(TMessage& Message) { CopySelection(); }

void TEdit::WMCut(TMessage& Message) {
  // What could not reach the clipboard stays in the edit.
  if (!ReadOnly && CopySelection()) ClearSelection();
}

void TEdit::WMPaste(TMessage& Message) {
  if (ReadOnly || !OpenClipboard(WindowHandle())) return;
  std::string text;
  bool found = false;
  const HGLOBAL block = GetClipboardData(CF_TEXT);
  if (const uint8_t* bytes = GlobalLock(block)) {
    // The text ends at its zero, at the block's end, or at a line break.
    const size_t size = GlobalSize(block);
    size_t length = 0;
    while (length < size && bytes[length] != 0 && bytes[length] != '\r' && bytes[length] != '\n') ++length;
    text.assign(reinterpret_cast<const char*>(bytes), length);
    found = true;
    GlobalUnlock(block);
  }
  CloseClipboard();
  if (found) SetSelText(text);
}

void TEdit::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  std::weak_ptr<bool> alive = AliveToken();
  if (Button == mbLeft && !Focused() && CanFocus()) SetFocus();
  if (alive.expired()) return;
  if (Button == mbLeft) {
    const int32_t at = PositionAt(X);
    if (Shift & ssDouble) {
      // A double click selects the word under the mouse.
      anchor_ = at > 0 && at <= TextLength() && IsWordChar(text_[static_cast<size_t>(at - 1)]) ? WordLeft(at) : at;
      int32_t end = at;
      while (end < TextLength() && IsWordChar(text_[static_cast<size_t>(end)])) ++end;
      caret_ = end;
      typingRun_ = false;
      ScrollToCaret();
      Invalidate();
      UpdateCaret();
    } else {
      MoveCaret(at, (Shift & ssShift) != 0);
      selecting_ = true;
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TEdit::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (selecting_ && (Shift & ssLeft)) MoveCaret(PositionAt(X), true);
  TCustomControl::MouseMove(Shift, X, Y);
}

void TEdit::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  if (Button == mbLeft) selecting_ = false;
  TCustomControl::MouseUp(Button, Shift, X, Y);
}
