// The formatted text control: a small multi-line editor in which every
// character carries its own format (font, colours, paragraph alignment).
// Memo objects of the vector layer lend it their text, their format list and
// their per-byte format indexes, both to draw a memo and to edit one in place.
//
// Characters and bytes. TextBuffer holds UTF-8. Every byte keeps its own
// format index (CharFormats), so a clipboard block or a stored memo keeps its
// byte layout: N bytes, N indexes, N records. All bytes of one sequence always
// carry the same index. One UTF-8 sequence is one character for the caret,
// the selection, typing, deletion, word moves, measuring and drawing: its
// lead byte carries the width and the glyph, its continuation bytes are 0
// wide and are never caret stops; formatting acts on whole sequences. A byte
// that is not part of a well-formed sequence counts as a character of its own.
// Clipboard text (CF_TEXT) is UTF-8 with CR LF line ends. A record's FontName
// is a length byte and up to 255 bytes of UTF-8, cut on a sequence boundary.
//
// Lending: the memo object moves its text, records and indexes into
// TextBuffer, Formats and CharFormats (any may be empty), sets the defaults
// and calls Reset; to take them back it calls CompactFormats and moves the
// three fields out again (editing may have grown or replaced them).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/canvas/graphics.h"
#include "platform/ui/controls.h"

class TIMCanvas;

// Paragraph alignment of a character: 0 left, 1 right, 2 centre, 3 justify.
enum TIMTextAlign : uint8_t { imtaLeft = 0, imtaRight = 1, imtaCenter = 2, imtaJustify = 3 };

// The 280-byte format record, the same bytes in memory, on the clipboard and
// in memo objects of object files.
#pragma pack(push, 1)
struct TIMCharFormat {
  int32_t UseCount = 0;  // characters using the record; meaningless outside the list
  uint8_t FontName[256] = {};  // length byte, then up to 255 bytes of UTF-8
  int32_t FontHeight = 0;  // the font's Height: negative is the character height in pixels
  uint8_t FontStyle = 0;  // bit 0 bold, 1 italic, 2 underline, 3 strikeout
  uint8_t Reserved1[3] = {};
  TColor FontColor = 0;
  TColor BackColor = 0;
  uint8_t BackStyle = 0;  // TBrushStyle of the character background
  uint8_t Alignment = 0;  // TIMTextAlign
  uint8_t Reserved2[2] = {};

  std::string FontNameString() const;
  // Stores at most 255 bytes, cut before a sequence that would not fit whole.
  void SetFontName(const std::string& Name);
  TFontStyles Styles() const;
  void SetStyles(TFontStyles Styles);
};
#pragma pack(pop)
static_assert(sizeof(TIMCharFormat) == 280, "format records are 280 bytes on the clipboard and in files");
static_assert(offsetof(TIMCharFormat, FontHeight) == 260 && offsetof(TIMCharFormat, FontStyle) == 264 &&
                  offsetof(TIMCharFormat, FontColor) == 268 && offsetof(TIMCharFormat, BackColor) == 272 &&
                  offsetof(TIMCharFormat, BackStyle) == 276 && offsetof(TIMCharFormat, Alignment) == 277,
              "format record layout");

// Equal in every field but UseCount (the name by its content).
bool SameCharFormat(const TIMCharFormat& A, const TIMCharFormat& B);

// One drawn glyph of a zoomed render, in layout units (absolute, Y the
// baseline): Char is the lead byte of the character at Index, or a space for
// a filler drawn over a justified gap with the background of Index.
struct TIMTextGlyph {
  int32_t X = 0;
  int32_t Y = 0;
  uint8_t Char = 0;
  int32_t Index = 0;
};
using TIMTextGlyphList = std::vector<TIMTextGlyph>;

// The "IMAGING TEXTMEMO" block of N characters: the N bytes, a zero, then
// the N records.
std::vector<uint8_t> EncodeTextMemoBlock(const std::string& Text, const std::vector<TIMCharFormat>& Records);
// Reads a block another program may have written: false unless it holds a
// zero-terminated text of N bytes and at least 281 x N + 1 bytes in all.
// Each record comes back with UseCount 0, reserved bytes cleared and its
// out-of-range fields replaced (alignment above justify: left; an unknown
// brush style: solid).
bool DecodeTextMemoBlock(const uint8_t* Data, size_t Size, std::string& Text, std::vector<TIMCharFormat>& Records);

// The state one Render shares with its steps (defined by the layout code).
struct TIMTextLayout;

// A shortcut word: key code with the scShift / scCtrl / scAlt bits.
using TShortCut = uint16_t;

// The clipboard format "IMAGING TEXTMEMO": N bytes of text, a zero, then N
// format records (281 x N + 1 bytes). 0 until the unit's start registers it.
extern uint32_t TextMemoClipboardFormat;
// The control's command keys, consulted for every key in this order: left,
// centre, right, justify, copy, cut, paste, font dialog, bold, italic,
// underline, background colour dialog. The vector layer's start may replace
// them; until then they are Ctrl+L, E, R, J, C, X, V, F, B, I, U, G.
extern std::array<TShortCut, 12> TextEditShortcuts;
// Entries of TextEditShortcuts.
enum : int {
  kShortcutAlignLeft,
  kShortcutAlignCenter,
  kShortcutAlignRight,
  kShortcutJustify,
  kShortcutCopy,
  kShortcutCut,
  kShortcutPaste,
  kShortcutFont,
  kShortcutBold,
  kShortcutItalic,
  kShortcutUnderline,
  kShortcutBackColor
};

// Unit start: registers "IMAGING TEXTMEMO".
void StartupIMTextControl();

// The keys both text editors keep for themselves when asked with
// CM_WANTSPECIALKEY (Tab, and the page, Home, End and arrow keys), with the
// shift state decoded from the key data; false for any other key.
bool TextEditorWantsKey(const TMessage& Message, uint16_t& Key, TShiftState& Shift);

// Byte-level UTF-8 classes used by editing and layout.
inline bool IsUtf8Continuation(uint8_t B) { return (B & 0xC0) == 0x80; }

class TIMTextControl : public TCustomControl {
 public:
  // 24-bit buffered and opaque, I-beam cursor; CurrentFormat is filled by
  // Reset only.
  TIMTextControl();
  ~TIMTextControl() override;

  // ---- Fields, in their order -------------------------------------------------------
  // Lent by the memo object: the text (UTF-8, no CR; a line feed separates
  // paragraphs). An empty buffer stands for none. Its length is TextLength;
  // TextBuffer[TextLength] is the terminating zero.
  std::string TextBuffer;
  int32_t TextLength = 0;
  // The caret stands before this byte, 0..TextLength, always on a character start.
  int32_t CaretPos = 0;
  TBitmap BackBuffer;  // 24-bit off-screen image of the control
  // Caret geometry produced by the layout.
  int32_t CaretX = 0;
  int32_t CaretY = 0;
  int32_t CaretHeight = 0;
  TFont DefaultFont;
  TBrush DefaultBrush;  // character background
  TPen BorderPen;
  TBrush BackgroundBrush;
  bool InsertMode = true;
  TIMTextAlign DefaultAlignment = imtaLeft;
  double Zoom = 1.0;
  // The selection is SelStart..SelEnd-1; both 0 means none.
  int32_t SelStart = 0;
  int32_t SelEnd = 0;
  // The point of the last mouse press.
  int32_t AnchorX = 0;
  int32_t AnchorY = 0;
  // The format the next typed or pasted character receives.
  TIMCharFormat CurrentFormat;
  bool KeepCanvasColors = false;
  bool UniformFormat = false;
  bool AutoHeight = false;
  int32_t LineSpacing = 0;
  int32_t FixedLineHeight = 0;
  // Per-byte caches, TextLength + 1 entries each. The metrics are int32 (a
  // glyph may be wider or taller than 255 pixels); 0 means not measured.
  // CharX / CharY: left edge and line top of the last layout, -1 before it.
  std::vector<int32_t> CharHeights;
  std::vector<int32_t> CharWidths;
  std::vector<int32_t> CharLeadings;
  std::vector<int32_t> CharDescents;
  std::vector<int32_t> CharX;
  std::vector<int32_t> CharY;
  // Lent: the format records, and one index into them per byte of the text.
  // An index outside the list reads as the default format.
  std::vector<TIMCharFormat> Formats;
  std::vector<int32_t> CharFormats;
  bool CaptureText = false;
  std::string CapturedText;
  TNotifyEvent OnMouseSelect;
  TBitmap* BackgroundBitmap = nullptr;  // borrowed
  // Percent of the box width or height.
  double MarginLeft = 0;
  double MarginTop = 0;
  double MarginRight = 0;
  double MarginBottom = 0;
  // Characters measured (cache misses) since creation; the typing benchmark
  // reads it.
  int64_t MeasuredChars = 0;
  // Shown in grey where the text begins while the text is empty (what to
  // type, how to leave); never part of the text.
  std::string TextHint;

  // ---- Lending and the data model -------------------------------------------------
  // After lending: selection and caret 0, TextLength from the text, a zeroed
  // index array when none was lent (or one padded to the text), one default
  // record when no list was lent, empty caches, CurrentFormat := defaults,
  // the background painted.
  void Reset();
  void SetUniformFormat(bool Value);
  // Frees records no character uses and renumbers the indexes.
  void CompactFormats();
  // The first record equal to F (UseCount aside), -1 when none.
  int32_t FindFormat(const TIMCharFormat& F) const;
  // Character Index gets F (an equal record or a new one); `Reformat`: the
  // byte had a record before, whose count goes down.
  void AssignFormat(int32_t Index, const TIMCharFormat& F, bool Reformat = true);
  // F := the format of character Index clamped to the text; nothing for an
  // empty text.
  void CopyFormat(int32_t Index, TIMCharFormat& F) const;
  // The record of byte Index; the default format when its index is outside
  // the list (or Index outside the text).
  const TIMCharFormat& FormatOf(int32_t Index) const;
  // The record built from DefaultFont, DefaultBrush and DefaultAlignment.
  TIMCharFormat DefaultFormat() const;

  // ---- Editing primitives ----------------------------------------------------------
  // Inserts the bytes of one character (one byte, or one UTF-8 sequence) at
  // the caret with CurrentFormat; the caret moves past them.
  void InsertChar(const std::string& Ch);
  void InsertChar(char Ch) { InsertChar(std::string(1, Ch)); }
  // Deletes the whole character starting at Index; nothing at or past the end.
  void DeleteChar(int32_t Index);
  void DeleteSelection();
  void ClearSelection();
  void InvalidateMetrics(int32_t Index, int32_t Count);
  // Metrics invalidated from 0, window invalidated.
  void Update() override;
  // A zoom of 0 or below (or not a number) counts as 1.
  double EffectiveZoom() const;

  // ---- Characters ------------------------------------------------------------------
  // Bytes of the character starting at Index (1..4; 0 at or past the end).
  int32_t CharByteCount(int32_t Index) const;
  // The start of the character that holds byte Pos (Pos clamped to 0..TextLength).
  int32_t CharStart(int32_t Pos) const;
  int32_t NextCharPos(int32_t Pos) const;
  int32_t PrevCharPos(int32_t Pos) const;
  uint8_t ByteAt(int32_t Index) const {
    return Index >= 0 && Index < TextLength ? static_cast<uint8_t>(TextBuffer[static_cast<size_t>(Index)]) : 0;
  }

  // ---- Keys, caret and selection ----------------------------------------------------
  void KeyPress(uint32_t& Key) override;
  void KeyDown(uint16_t& Key, TShiftState Shift) override;
  void KeyUp(uint16_t& Key, TShiftState Shift) override;
  void LineStart();
  void LineEnd();
  void LineUp();
  void LineDown();
  void WordLeft();
  void WordRight();
  void CaretFromPoint(int32_t X, int32_t Y);
  void ExtendSelection(int32_t OldCaret, TShiftState Shift);

  // ---- Mouse ------------------------------------------------------------------------
  void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void WMLButtonDblClk(TMessage& Message);
  void DoMouseSelect();

  // ---- Formatting (the selection, then CurrentFormat) -------------------------------
  void SetFont(const TFont& Font);
  void SetBackColor(TColor Color);
  void GrowFont();
  void ShrinkFont();
  void ToggleStyle(TFontStyle Style);
  // The caret's paragraph; the caches are left alone.
  void SetAlignment(TIMTextAlign Align);

  // ---- Clipboard --------------------------------------------------------------------
  void CopyToClipboard();
  void PasteFromClipboard();

  // ---- Layout and painting (the layout code) ----------------------------------------
  // Lays the text out in the box (position in drawing units, size in layout
  // units), draws it, records CharX / CharY and places the caret.
  void Render(TIMCanvas& Canvas, int32_t X, int32_t Y, int32_t Width, int32_t Height);
  void Paint() override;
  void PaintBackground();
  // TextHint over the back buffer, where the caret of the empty text stands.
  void PaintTextHint();
  // Puts the format of character Index on the canvas, changing only what differs.
  void ApplyCharFormat(int32_t Index, TIMCanvas& Canvas);

  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WMSize(TMessage& Message) override;
  void WMEraseBkgnd(TMessage& Message) override;
  void WMKillFocus(TMessage& Message) override;
  void WMCut(TMessage& Message) override;
  void WMCopy(TMessage& Message) override;
  void WMPaste(TMessage& Message) override;
  void CNChar(TMessage& Message) override;
  void CMWantSpecialKey(TMessage& Message) override;

  // Steps of Render, sharing its state.
  void MeasureChar(TIMTextLayout& L);
  void WrapLine(TIMTextLayout& L);
  void EndLine(TIMTextLayout& L);
  int32_t AlignOffset(TIMTextLayout& L, int32_t Pos);
  void DrawChar(TIMTextLayout& L);
  void ReplayGlyphs(TIMTextLayout& L);

 private:
  // The font and colour dialogs of the command keys; each ends with Update.
  void ExecuteFontDialog();
  void ExecuteBackColorDialog();
  // The moves by line and by point read the last layout's positions; when an
  // edit or Update has invalidated them since, a showing control is painted
  // (and so laid out) first.
  void RefreshLayout();
  // Runs a TextEditShortcuts entry; false when none matches.
  bool RunShortcut(uint16_t Key, TShiftState Shift);
  // Grows the six caches to TextLength + 1 entries.
  void GrowCaches();
  // Applies `change` to the format of every selected character, then to
  // CurrentFormat.
  template <class Change>
  void ChangeSelectionFormat(Change change);
  // Inserts UTF-8 text whose byte i gets records[i] (or CurrentFormat when
  // `records` is null); a sequence takes its lead byte's record.
  void InsertFormattedText(const std::string& Text, const TIMCharFormat* Records);

  // The record FormatOf hands out for an index outside the list.
  mutable TIMCharFormat fallbackFormat_;
  // Selects from the anchor to the mouse at X, Y (a drag's move).
  void DragSelectTo(TShiftState Shift, int32_t X, int32_t Y);
  // The buttons pressed on the control and not yet released (bit per
  // TMouseButton), and where the press or the last drag move was: the
  // release ends the drag where the button came up.
  uint8_t buttonsHeld_ = 0;
  TPoint lastDragPoint_;
};

// Grows a buffer to hold NewSize bytes: its capacity becomes
// (NewSize div 256 + 1) x 256 bytes whenever it is smaller, so blocks grow
// in 256-byte steps.
template <class Container>
void GrowBuffer(Container& Buffer, size_t NewSize) {
  using T = typename Container::value_type;
  const size_t blockBytes = (NewSize / 256 + 1) * 256;
  if (Buffer.capacity() * sizeof(T) < blockBytes) Buffer.reserve(blockBytes / sizeof(T));
}
