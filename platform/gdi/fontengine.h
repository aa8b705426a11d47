// Font engines behind canvas text: one that renders the system's fonts
// through fontconfig and FreeType, and a synthetic one whose every glyph is a
// filled box of fixed integer size, so that text can be tested pixel by
// pixel on any machine. Canvases use the process-wide engine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/fonts.h"

// The largest em in pixels the engines render; larger heights, from a
// program or a file, are drawn at this size, so that no height makes a
// glyph image grow past kMaxFontEm squared.
constexpr int32_t kMaxFontEm = 2048;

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
};

// The synthetic engine. A negative height -e (and 0, taken as -12) gives an
// em of e and no internal leading; a positive height h is a cell: em e = h -
// h div 5, internal leading h div 5. Heights are held to kMaxFontEm.
// Descent = e div 4, Ascent = cell - Descent (e - e div 4 without leading),
// every advance w = max(1, e div 2), one more for bold; a character above
// U+0020 is a box max(1, w - 1) wide and e - e div 4 high standing on the
// baseline (Left 0); the space and control characters draw nothing.
// Underline offset 0, strike-out offset (e - e div 4) div 2, lines one pixel
// thick.
std::unique_ptr<TFontEngine> CreateSyntheticFontEngine();

// The system's fonts matched by fontconfig and rendered by FreeType with
// anti-aliasing; bold and italic are synthesised when the matched face lacks
// them. Null when FreeType or fontconfig cannot start.
std::unique_ptr<TFontEngine> CreateFreeTypeFontEngine();

// The process-wide engine: the FreeType engine, made on first use (the
// synthetic one when FreeType cannot start), unless one was installed.
TFontEngine& FontEngine();
// Installs `engine` (null: back to the default on next use) and returns the
// one installed before, if any. Not to be called while text is being drawn
// on another thread.
std::unique_ptr<TFontEngine> SetFontEngine(std::unique_ptr<TFontEngine> engine);
