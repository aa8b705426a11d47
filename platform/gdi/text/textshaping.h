// Shaping of one run of text on one font file: HarfBuzz picks the glyphs
// (joined forms, ligatures, marks) and places them. The font engine supplies
// the advances, so that shaped glyphs move the pen exactly as the glyphs it
// renders.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One glyph placed by shaping, in the order it shows from left to right.
// Distances in 1/64 pixel; OffsetY is upwards.
struct TPlacedGlyph {
  uint32_t Glyph = 0;    // the font's glyph index
  uint32_t Cluster = 0;  // the run's first code point (0-based) that the glyph stands for
  int32_t Advance = 0;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
};

class TShapingFont {
 public:
  // The face `index` of the font file `file`; null when it cannot be read.
  static std::unique_ptr<TShapingFont> Open(const std::string& file, int32_t index);
  virtual ~TShapingFont() = default;

  // Shapes `run` (one direction, one face) at an em of `em` pixels.
  // `advance` gives a glyph's advance in whole pixels. `plain` runs are of
  // scripts written without joining (Latin, Greek, Cyrillic ...): kerning
  // and optional ligatures stay off for them, so that their glyphs and
  // widths are the font's own, character by character. Not safe to call on
  // one font from two threads at once.
  virtual void Shape(std::u32string_view run, bool rightToLeft, bool plain, int32_t em,
                     const std::function<int32_t(uint32_t glyph)>& advance, std::vector<TPlacedGlyph>& out) = 0;
};
