// The formatted text control's data model: format records, lending, the
// editing primitives, the character (UTF-8 sequence) walk and the window
// messages.
#include "imaging/view/text/imtextcontrol.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/ui/caret.h"
#include "platform/clipbrd.h"
#include "platform/ui/input.h"

uint32_t TextMemoClipboardFormat = 0;

std::array<TShortCut, 12> TextEditShortcuts = {
    scCtrl | 'L', scCtrl | 'E', scCtrl | 'R', scCtrl | 'J', scCtrl | 'C', scCtrl | 'X',
    scCtrl | 'V', scCtrl | 'F', scCtrl | 'B', scCtrl | 'I', scCtrl | 'U', scCtrl | 'G'};

void StartupIMTextControl() { TextMemoClipboardFormat = RegisterClipboardFormat("IMAGING TEXTMEMO"); }

namespace detail {
namespace {

// Bytes a sequence with this lead byte claims; 1 for a byte that cannot lead.
int32_t ClaimedLength(uint8_t b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 1;
}

}  // namespace
}  // namespace detail

// ---- TIMCharFormat --------------------------------------------------------------------

std::string TIMCharFormat::FontNameString() const {
  return std::string(reinterpret_cast<const char*>(FontName + 1), FontName[0]);
}

void TIMCharFormat::SetFontName(const std::string& Name) {
  size_t n = std::min<size_t>(Name.size(), 255);
  // Never end inside a sequence: back off over the cut sequence's bytes.
  if (n < Name.size())
    while (n > 0 && IsUtf8Continuation(static_cast<uint8_t>(Name[n]))) --n;
  std::memset(FontName, 0, sizeof FontName);
  FontName[0] = static_cast<uint8_t>(n);
  std::memcpy(FontName + 1, Name.data(), n);
}

TFontStyles TIMCharFormat::Styles() const {
  TFontStyles s;
  for (TFontStyle st : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    if (FontStyle & (1u << st)) s.insert(st);
  return s;
}

void TIMCharFormat::SetStyles(TFontStyles Styles) {
  FontStyle = 0;
  for (TFontStyle st : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    if (Styles.contains(st)) FontStyle = static_cast<uint8_t>(FontStyle | (1u << st));
}

bool SameCharFormat(const TIMCharFormat& A, const TIMCharFormat& B) {
  return A.FontName[0] == B.FontName[0] && std::memcmp(A.FontName + 1, B.FontName + 1, A.FontName[0]) == 0 &&
         A.FontHeight == B.FontHeight && A.FontStyle == B.FontStyle && A.FontColor == B.FontColor &&
         A.BackColor == B.BackColor && A.BackStyle == B.BackStyle && A.Alignment == B.Alignment;
}

// ---- The clipboard block ------------------------------------------------------------

std::vector<uint8_t> EncodeTextMemoBlock(const std::string& Text, const std::vector<TIMCharFormat>& Records) {
  const size_t n = Text.size();
  std::vector<uint8_t> block(281 * n + 1, 0);
  std::memcpy(block.data(), Text.data(), n);
  for (size_t i = 0; i < n && i < Records.size(); ++i)
    std::memcpy(block.data() + n + 1 + 280 * i, &Records[i], sizeof(TIMCharFormat));
  return block;
}

bool DecodeTextMemoBlock(const uint8_t* Data, size_t Size, std::string& Text, std::vector<TIMCharFormat>& Records) {
  Text.clear();
  Records.clear();
  if (!Data || Size == 0) return false;
  const void* zero = std::memchr(Data, 0, Size);
  if (!zero) return false;
  const uint64_t n = static_cast<uint64_t>(static_cast<const uint8_t*>(zero) - Data);
  // The records must all be there: the text, its zero and N records.
  if (static_cast<uint64_t>(Size) < 281 * n + 1) return false;
  Text.assign(reinterpret_cast<const char*>(Data), static_cast<size_t>(n));
  Records.resize(static_cast<size_t>(n));
  for (uint64_t i = 0; i < n; ++i) {
    TIMCharFormat& r = Records[static_cast<size_t>(i)];
    std::memcpy(&r, Data + n + 1 + 280 * i, sizeof r);
    r.UseCount = 0;
    std::memset(r.Reserved1, 0, sizeof r.Reserved1);
    std::memset(r.Reserved2, 0, sizeof r.Reserved2);
    if (r.Alignment > imtaJustify) r.Alignment = imtaLeft;
    if (r.BackStyle > bsDiagCross) r.BackStyle = bsSolid;
    // Bytes after the name's length are not part of it.
    std::memset(r.FontName + 1 + r.FontName[0], 0, sizeof r.FontName - 1 - r.FontName[0]);
  }
  return true;
}

// ---- TIMTextControl: creation ---------------------------------------------------------

TIMTextControl::TIMTextControl() {
  ControlStyle |= csOpaque;
  Cursor = crIBeam;
  BackBuffer.SetPixelFormat(pf24bit);
}

TIMTextControl::~TIMTextControl() {
  // A caret left on this window would outlive it.
  const HWND wnd = WindowHandle();
  if (wnd != 0 && CaretState().Owner == wnd) DestroyCaret();
}

void TIMTextControl::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

// ---- Format records -----------------------------------------------------------------

TIMCharFormat TIMTextControl::DefaultFormat() const {
  TIMCharFormat f;
  f.SetFontName(DefaultFont.Name);
  f.FontHeight = DefaultFont.Height();
  f.SetStyles(DefaultFont.Style);
  f.FontColor = DefaultFont.Color;
  f.BackColor = DefaultBrush.Color;
  f.BackStyle = DefaultBrush.Style;
  f.Alignment = DefaultAlignment;
  return f;
}

const TIMCharFormat& TIMTextControl::FormatOf(int32_t Index) const {
  if (Index >= 0 && static_cast<size_t>(Index) < CharFormats.size()) {
    const int32_t f = CharFormats[static_cast<size_t>(Index)];
    if (f >= 0 && static_cast<size_t>(f) < Formats.size()) return Formats[static_cast<size_t>(f)];
  }
  fallbackFormat_ = DefaultFormat();
  return fallbackFormat_;
}

int32_t TIMTextControl::FindFormat(const TIMCharFormat& F) const {
  for (size_t i = 0; i < Formats.size(); ++i)
    if (SameCharFormat(Formats[i], F)) return static_cast<int32_t>(i);
  return -1;
}

void TIMTextControl::AssignFormat(int32_t Index, const TIMCharFormat& F, bool Reformat) {
  if (Index < 0 || static_cast<size_t>(Index) >= CharFormats.size()) return;
  int32_t found = FindFormat(F);
  if (found < 0) {
    Formats.push_back(F);
    Formats.back().UseCount = 0;
    found = static_cast<int32_t>(Formats.size() - 1);
  }
  int32_t& slot = CharFormats[static_cast<size_t>(Index)];
  if (Reformat && slot >= 0 && static_cast<size_t>(slot) < Formats.size() && Formats[static_cast<size_t>(slot)].UseCount > 0)
    --Formats[static_cast<size_t>(slot)].UseCount;
  slot = found;
  ++Formats[static_cast<size_t>(found)].UseCount;
}

void TIMTextControl::CopyFormat(int32_t Index, TIMCharFormat& F) const {
  if (TextLength <= 0) return;
  F = FormatOf(std::clamp(Index, 0, TextLength - 1));
}

void TIMTextControl::CompactFormats() {
  size_t i = 0;
  while (i < Formats.size()) {
    if (Formats[i].UseCount != 0) {
      ++i;
      continue;
    }
    const int32_t removed = static_cast<int32_t>(i);
    const int32_t listSize = static_cast<int32_t>(Formats.size());
    Formats.erase(Formats.begin() + static_cast<std::ptrdiff_t>(i));
    // Indexes outside the list stay outside it (they read as the default).
    for (int32_t& f : CharFormats)
      if (f > removed && f < listSize) --f;
  }
}

// ---- Lending --------------------------------------------------------------------------

void TIMTextControl::Reset() {
  SelStart = SelEnd = 0;
  CaretPos = 0;
  // The text ends at its first zero; a lent text never reaches 2 GiB.
  TextBuffer.resize(std::strlen(TextBuffer.c_str()));
  if (TextBuffer.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2))
    TextBuffer.resize(static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2));
  TextLength = static_cast<int32_t>(TextBuffer.size());
  const size_t n = static_cast<size_t>(TextLength);
  CharFormats.resize(n, 0);
  if (Formats.empty() && n > 0) Formats.push_back(DefaultFormat());
  // Counts of lent records mean nothing: they are counted again here, so
  // that CompactFormats never frees a record still in use.
  for (TIMCharFormat& f : Formats) f.UseCount = 0;
  for (int32_t f : CharFormats)
    if (f >= 0 && static_cast<size_t>(f) < Formats.size()) ++Formats[static_cast<size_t>(f)].UseCount;
  for (auto* cache : {&CharHeights, &CharWidths, &CharLeadings, &CharDescents}) cache->assign(n + 1, 0);
  CharX.assign(n + 1, -1);
  CharY.assign(n + 1, -1);
  CurrentFormat = DefaultFormat();
  PaintBackground();
}

void TIMTextControl::SetUniformFormat(bool Value) {
  UniformFormat = Value;
  Update();
}

// ---- Editing primitives ---------------------------------------------------------------

void TIMTextControl::GrowCaches() {
  const size_t n = static_cast<size_t>(TextLength) + 1;
  for (auto* cache : {&CharHeights, &CharWidths, &CharLeadings, &CharDescents}) {
    GrowBuffer(*cache, n * sizeof(int32_t));
    if (cache->size() < n) cache->resize(n, 0);
  }
  for (auto* cache : {&CharX, &CharY}) {
    GrowBuffer(*cache, n * sizeof(int32_t));
    if (cache->size() < n) cache->resize(n, -1);
  }
}

void TIMTextControl::InsertChar(const std::string& Ch) {
  if (Ch.empty()) return;
  CaretPos = std::clamp(CaretPos, 0, TextLength);
  const size_t at = static_cast<size_t>(CaretPos);
  const size_t n = Ch.size();
  GrowBuffer(TextBuffer, static_cast<size_t>(TextLength) + n + 1);
  TextBuffer.insert(at, Ch);
  if (CharFormats.size() < static_cast<size_t>(TextLength)) CharFormats.resize(static_cast<size_t>(TextLength), 0);
  GrowBuffer(CharFormats, (static_cast<size_t>(TextLength) + n + 1) * sizeof(int32_t));
  CharFormats.insert(CharFormats.begin() + static_cast<std::ptrdiff_t>(at), n, 0);
  TextLength += static_cast<int32_t>(n);
  // Every byte of the character gets the same record.
  for (size_t i = 0; i < n; ++i) AssignFormat(static_cast<int32_t>(at + i), CurrentFormat, false);
  GrowCaches();
  InvalidateMetrics(CaretPos, TextLength + 1 - CaretPos);
  CaretPos += static_cast<int32_t>(n);
}

namespace detail {
namespace {

// Removes bytes start..start+count-1 of the text with their indexes and
// cache entries; the records they used lose one use per byte.
void EraseBytes(TIMTextControl& c, int32_t start, int32_t count) {
  for (int32_t i = start; i < start + count && static_cast<size_t>(i) < c.CharFormats.size(); ++i) {
    const int32_t f = c.CharFormats[static_cast<size_t>(i)];
    if (f >= 0 && static_cast<size_t>(f) < c.Formats.size() && c.Formats[static_cast<size_t>(f)].UseCount > 0)
      --c.Formats[static_cast<size_t>(f)].UseCount;
  }
  c.TextBuffer.erase(static_cast<size_t>(start), static_cast<size_t>(count));
  auto eraseFrom = [&](std::vector<int32_t>& v) {
    const size_t from = std::min(v.size(), static_cast<size_t>(start));
    const size_t to = std::min(v.size(), static_cast<size_t>(start) + static_cast<size_t>(count));
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(to));
  };
  eraseFrom(c.CharFormats);
  // The caches keep one entry past the text.
  for (auto* cache : {&c.CharHeights, &c.CharWidths, &c.CharLeadings, &c.CharDescents, &c.CharX, &c.CharY})
    if (cache->size() > static_cast<size_t>(c.TextLength - count) + 1) eraseFrom(*cache);
  c.TextLength -= count;
}

}  // namespace
}  // namespace detail

void TIMTextControl::DeleteChar(int32_t Index) {
  if (Index < 0 || Index >= TextLength) return;
  const int32_t start = CharStart(Index);
  detail::EraseBytes(*this, start, CharByteCount(start));
  GrowCaches();
  InvalidateMetrics(start, TextLength + 1 - start);
  CaretPos = std::clamp(CaretPos, 0, TextLength);
}

void TIMTextControl::DeleteSelection() {
  const int32_t s = CharStart(SelStart);
  const int32_t e = CharStart(SelEnd);
  if (!(s < e)) return;
  // Whole characters, since both ends are character starts: the same as
  // deleting them one by one from the last, in one pass.
  detail::EraseBytes(*this, s, e - s);
  GrowCaches();
  InvalidateMetrics(s, TextLength + 1 - s);
  CaretPos = s;
  ClearSelection();
}

void TIMTextControl::ClearSelection() { SelStart = SelEnd = 0; }

void TIMTextControl::InvalidateMetrics(int32_t Index, int32_t Count) {
  if (Count <= 0) return;
  const int64_t from = std::max<int64_t>(Index, 0);
  const int64_t to = static_cast<int64_t>(Index) + Count;
  auto clear = [&](std::vector<int32_t>& cache, int32_t value) {
    const int64_t end = std::min<int64_t>(to, static_cast<int64_t>(cache.size()));
    if (from < end) std::fill(cache.begin() + from, cache.begin() + end, value);
  };
  for (auto* cache : {&CharHeights, &CharWidths, &CharLeadings, &CharDescents}) clear(*cache, 0);
  clear(CharX, -1);
  clear(CharY, -1);
}

void TIMTextControl::Update() {
  InvalidateMetrics(0, TextLength);
  Invalidate();
}

double TIMTextControl::EffectiveZoom() const { return Zoom > 0 && std::isfinite(Zoom) ? Zoom : 1.0; }

// ---- Characters -----------------------------------------------------------------------

int32_t TIMTextControl::CharByteCount(int32_t Index) const {
  if (Index < 0 || Index >= TextLength) return 0;
  const int32_t claimed = detail::ClaimedLength(ByteAt(Index));
  int32_t count = 1;
  while (count < claimed && Index + count < TextLength && IsUtf8Continuation(ByteAt(Index + count))) ++count;
  // A cut-short sequence is not one: its lead stands alone.
  return count == claimed ? count : 1;
}

int32_t TIMTextControl::CharStart(int32_t Pos) const {
  Pos = std::clamp(Pos, 0, TextLength);
  if (Pos == 0 || Pos == TextLength || !IsUtf8Continuation(ByteAt(Pos))) return Pos;
  for (int32_t q = Pos - 1; q >= 0 && q >= Pos - 3; --q) {
    if (!IsUtf8Continuation(ByteAt(q))) return q + CharByteCount(q) > Pos ? q : Pos;
  }
  return Pos;
}

int32_t TIMTextControl::NextCharPos(int32_t Pos) const {
  const int32_t s = CharStart(Pos);
  return s >= TextLength ? TextLength : s + CharByteCount(s);
}

int32_t TIMTextControl::PrevCharPos(int32_t Pos) const {
  Pos = std::clamp(Pos, 0, TextLength);
  return Pos == 0 ? 0 : CharStart(Pos - 1);
}

// ---- Messages -------------------------------------------------------------------------

bool TextEditorWantsKey(const TMessage& Message, uint16_t& Key, TShiftState& Shift) {
  Key = static_cast<uint16_t>(Message.WParam);
  if (!(Key == VK_TAB || (Key >= VK_PRIOR && Key <= VK_DOWN))) return false;
  Shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) Shift |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) Shift |= ssCtrl;
  if (Message.LParam & kKeyDataAlt) Shift |= ssAlt;
  return true;
}

void TIMTextControl::WndProc(TMessage& Message) {
  TCustomControl::WndProc(Message);
  if (Message.Msg == WM_LBUTTONDBLCLK) WMLButtonDblClk(Message);
}

void TIMTextControl::WMSize(TMessage& Message) {
  TCustomControl::WMSize(Message);
  Update();
}

void TIMTextControl::WMEraseBkgnd(TMessage& Message) { Message.Result = 0; }

void TIMTextControl::WMKillFocus(TMessage& Message) {
  TCustomControl::WMKillFocus(Message);
  HideCaret(WindowHandle());
  DestroyCaret();
}

namespace {

// Handles a shortcut entry as the key press it stands for.
void PressShortcut(TIMTextControl& control, int entry) {
  const TShortCut sc = TextEditShortcuts[static_cast<size_t>(entry)];
  uint16_t key = static_cast<uint16_t>(sc & ~(scShift | scCtrl | scAlt));
  TShiftState shift = 0;
  if (sc & scShift) shift |= ssShift;
  if (sc & scCtrl) shift |= ssCtrl;
  if (sc & scAlt) shift |= ssAlt;
  control.KeyDown(key, shift);
}

}  // namespace

void TIMTextControl::WMCut(TMessage& Message) { PressShortcut(*this, kShortcutCut); }
void TIMTextControl::WMCopy(TMessage& Message) { PressShortcut(*this, kShortcutCopy); }
void TIMTextControl::WMPaste(TMessage& Message) { PressShortcut(*this, kShortcutPaste); }

void TIMTextControl::CNChar(TMessage& Message) {
  uint32_t key = static_cast<uint32_t>(Message.WParam);
  KeyPress(key);
  Message.Result = 1;
}

void TIMTextControl::CMWantSpecialKey(TMessage& Message) {
  TCustomControl::CMWantSpecialKey(Message);
  uint16_t key;
  TShiftState shift;
  if (TextEditorWantsKey(Message, key, shift)) {
    Message.Result = 1;
    KeyUp(key, shift);
  }
}

void TIMTextControl::KeyUp(uint16_t& Key, TShiftState Shift) { TCustomControl::KeyUp(Key, Shift); }

void TIMTextControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  // The selection dragged out ends where the button came up: the capture
  // ends when the release is reported, so a move queued before it, or none
  // at all, may not have reached that point.
  const uint8_t bit = static_cast<uint8_t>(1u << Button);
  if ((buttonsHeld_ & bit) != 0 && (X != lastDragPoint_.X || Y != lastDragPoint_.Y)) DragSelectTo(Shift, X, Y);
  buttonsHeld_ = static_cast<uint8_t>(buttonsHeld_ & ~bit);
  TCustomControl::MouseUp(Button, Shift, X, Y);
}
