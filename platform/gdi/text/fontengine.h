// Font engines behind canvas text: one that renders the system's fonts
// through fontconfig and FreeType, and a synthetic one whose every glyph is a
// filled box of fixed integer size, so that text can be tested pixel by
// pixel on any machine. Canvases use the process-wide engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gdi/text/fonts.h"

// The largest em in pixels the engines render; larger heights, from a
// program or a file, are drawn at this size, so that no height makes a
// glyph image grow past kMaxFontEm squared.
constexpr int32_t kMaxFontEm = 2048;

// A font height worked out in floating point (a stored height times a zoom),
// cut toward zero and held to what the engines draw: an em of at most
// kMaxFontEm below 0, a cell of at most kMaxFontEm + kMaxFontEm / 4 above 0.
// The sign is kept; a value that is not a number gives 0 (the default size).
int32_t CapFontHeight(long double Height);

// Vertical metrics of a font at a size, in whole pixels. The baseline lies
// Ascent rows below the top of the text cell; the cell is Ascent + Descent
// rows high, of which the top InternalLeading rows lie above the em (room
// for accents): a font asked for with a negative height -e has an em of e,
// one with a positive height h a cell of h.
struct TFontMetrics {
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t InternalLeading = 0;
  // First row of the underline, counted from the baseline downwards (0 is
  // the row just below the glyph bodies).
  int32_t UnderlineOffset = 0;
  // First row of the strike-out line, counted from the baseline upwards.
  int32_t StrikeOutOffset = 0;
  int32_t LineThickness = 1;
};

// One rendered glyph: Width x Height coverage bytes (0 none .. 255 full),
// rows from the top. Its first column lies Left pixels right of the pen, its
// first row Top rows above the baseline. The pen then moves by Advance.
struct TGlyphImage {
  int32_t Advance = 0;
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Coverage;
};

// The face number of a shaped glyph whose Glyph is a code point, drawn as
// GetGlyph draws it (the unshaped glyphs, and every glyph of an engine that
// does not shape).
constexpr uint32_t kCodePointFace = UINT32_MAX;

// One glyph of shaped text. Face and Glyph mean something to the engine that
// made it only. Cluster is the first code point (0-based) of the text the
// glyph stands for; a cluster's glyphs lie side by side. The glyph is drawn
// OffsetX pixels right of and OffsetY pixels above the pen, which then moves
// by Advance.
struct TShapedGlyph {
  uint32_t Face = kCodePointFace;
  uint32_t Glyph = 0;
  uint32_t Cluster = 0;
  int32_t Advance = 0;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
};

class TFontEngine {
 public:
  virtual ~TFontEngine() = default;
  // False when no font matches the requested one (nothing is drawn then).
  virtual bool GetMetrics(const TFontSpec& spec, TFontMetrics& metrics) = 0;
  // False when the font cannot be had; a character the font lacks gives
  // the font's missing-glyph image.
  virtual bool GetGlyph(const TFontSpec& spec, char32_t code, TGlyphImage& glyph) = 0;
  // The advance alone; engines may answer it without rendering.
  virtual int32_t GetAdvance(const TFontSpec& spec, char32_t code);
  // Appends the glyphs of `run`, text of one direction, from left to right;
  // clusters count from the run's start. This one gives one glyph per code
  // point with its advance (the last code point leftmost when right to
  // left); engines that shape replace it. False when the font cannot be had.
  virtual bool Shape(const TFontSpec& spec, std::u32string_view run, bool rightToLeft,
                     std::vector<TShapedGlyph>& out);
  // The image of a glyph that Shape gave (or a code point's, for
  // kCodePointFace).
  virtual bool GetShapedGlyph(const TFontSpec& spec, const TShapedGlyph& glyph, TGlyphImage& image);
};

// A line of text as it is drawn: its glyphs from left to right over all its
// runs, clusters counted in code points from the start of the text, and the
// sum of their advances.
struct TShapedText {
  std::vector<TShapedGlyph> Glyphs;
  size_t CodePoints = 0;
  int64_t Width = 0;
};

// Shapes a line of UTF-8: the runs of each direction are put in their order
// on the screen (the paragraph's direction is that of its first strong
// character), and each run is shaped by the engine. With shaping off, every
// code point is one glyph in the text's order with its own advance, as text
// drawn one character at a time shows (isolated forms, no reordering).
TShapedText ShapeText(TFontEngine& engine, const TFontSpec& spec, std::string_view text);

// Whether ShapeText shapes (on by default). A switch for comparing the two
// ways and for measuring what shaping costs; safe to flip between drawing
// calls on any thread.
void SetTextShaping(bool on);
bool TextShaping();

// The synthetic engine. A negative height -e (and 0, taken as -12) gives an
// em of e and no internal leading; a positive height h is a cell: em e = h -
// h div 5, internal leading h div 5. Heights are held to kMaxFontEm.
// Descent = e div 4, Ascent = cell - Descent (e - e div 4 without leading),
// every advance w = max(1, e div 2), one more for bold; a character above
// U+0020 is a box max(1, w - 1) wide and e - e div 4 high standing on the
// baseline (Left 0); the space and control characters draw nothing. It
// shapes one box per code point, without joining or mirroring.
// Underline offset 0, strike-out offset (e - e div 4) div 2, lines one pixel
// thick.
std::unique_ptr<TFontEngine> CreateSyntheticFontEngine();

// The system's fonts matched by fontconfig and rendered by FreeType with
// anti-aliasing; bold and italic are synthesised when the matched face lacks
// them. Shaping runs HarfBuzz on the matched face, and on the face
// fontconfig finds for characters that face lacks (per stretch of such
// characters); plain scripts (Latin, Greek, Cyrillic ...) are shaped
// without kerning or optional ligatures, so their glyphs and advances are
// those of the characters one by one. Null when FreeType or fontconfig
// cannot start.
std::unique_ptr<TFontEngine> CreateFreeTypeFontEngine();

// The process-wide engine: the FreeType engine, made on first use (the
// synthetic one when FreeType cannot start), unless one was installed.
TFontEngine& FontEngine();
// Installs `engine` (null: back to the default on next use) and returns the
// one installed before, if any. Not to be called while text is being drawn
// on another thread.
std::unique_ptr<TFontEngine> SetFontEngine(std::unique_ptr<TFontEngine> engine);
