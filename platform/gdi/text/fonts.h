// The class library's font as canvases use it: a face name, a size in points
// or a height in pixels, a style, a colour and a character set. The glyphs
// come from the font engine (fontengine.h); canvases draw and measure text
// with the font they hold (TCanvas::TextOut, TextWidth, TextHeight).
// Canvas text is shaped a line at a time (ShapeText): runs of each direction
// in screen order, Arabic letters joined. Code that draws or measures one
// character at a time (the formatted text control does) gets each letter
// alone, in its isolated form.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// 0x00BBGGRR, or 0xFF000000 + index for a system colour: the TColor of
// graphics.h, repeated so that this header stands alone.
using TColor = int32_t;

enum TFontStyle : uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };

class TFontStyles {
 public:
  TFontStyles() = default;
  TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle s : styles) insert(s);
  }
  bool contains(TFontStyle style) const { return (bits_ & (1u << style)) != 0; }
  void insert(TFontStyle style) { bits_ = static_cast<uint8_t>(bits_ | (1u << style)); }
  void erase(TFontStyle style) { bits_ = static_cast<uint8_t>(bits_ & ~(1u << style)); }
  bool empty() const { return bits_ == 0; }
  friend bool operator==(const TFontStyles&, const TFontStyles&) = default;

 private:
  uint8_t bits_ = 0;
};

// Character sets of a font. Text is UTF-8 throughout: the value never
// changes how text is read, it only steers the choice of face towards one
// that covers the set's script.
using TFontCharset = uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset OEM_CHARSET = 255;

// What a font engine needs of a font.
struct TFontSpec {
  std::string Name;
  // Below 0: the em size in pixels; above 0: the cell height (ascent plus
  // descent) in pixels; 0: the engine's default size.
  int32_t Height = 0;
  bool Bold = false;
  bool Italic = false;
  TFontCharset Charset = DEFAULT_CHARSET;
};

class TFont {
 public:
  // Face name; a name the system does not have is matched to a similar face.
  std::string Name = "Tahoma";
  // The text colour; clWindowText by default.
  TColor Color = static_cast<TColor>(0xFF000008u);
  TFontStyles Style;
  TFontCharset Charset = DEFAULT_CHARSET;
  // Angle of the text's baseline in tenths of a degree, counter-clockwise.
  int32_t Orientation = 0;
  // Rendering quality as the logical font record numbers it: 3 draws
  // aliased glyphs, every other value anti-aliased ones.
  uint8_t Quality = 0;
  // Resolution that converts between points and pixels.
  int32_t PixelsPerInch = 96;

  // Size in points: -MulDiv(Height, 72, PixelsPerInch). Setting it sets
  // Height := -MulDiv(size, PixelsPerInch, 72).
  int32_t Size() const;
  void SetSize(int32_t size);
  // Height in pixels: negative is the character height (the em), positive
  // the cell height including internal leading.
  int32_t Height() const { return height_; }
  void SetHeight(int32_t height) { height_ = height; }

  void Assign(const TFont& source) { *this = source; }
  TFontSpec Spec() const;
  friend bool operator==(const TFont&, const TFont&) = default;

 private:
  int32_t height_ = -11;  // 8 points at 96 pixels per inch
};

// a x b / c rounded to the nearest integer, halves away from zero, as the
// system's MulDiv; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
