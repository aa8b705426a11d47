// Shared by the shaping tests: the system's font engine for one test, the
// shaping switch for one scope, and a line of text drawn black on white.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/graphics.h"
#include "tests/platform/gdi/canvas/canvas_test_support.h"
#include "tests/support/bitmap_compare.h"

// Installs the FreeType engine for one test; Available() is false (and the
// previous engine stays) when it cannot start.
class SystemFontsScope {
 public:
  SystemFontsScope() {
    if (auto engine = CreateFreeTypeFontEngine()) {
      previous_ = SetFontEngine(std::move(engine));
      installed_ = true;
    }
  }
  ~SystemFontsScope() {
    if (installed_) SetFontEngine(std::move(previous_));
  }
  SystemFontsScope(const SystemFontsScope&) = delete;
  SystemFontsScope& operator=(const SystemFontsScope&) = delete;
  bool Available() const { return installed_; }

 private:
  std::unique_ptr<TFontEngine> previous_;
  bool installed_ = false;
};

// Turns shaping on or off for one scope.
class ShapingScope {
 public:
  explicit ShapingScope(bool on) : previous_(TextShaping()) { SetTextShaping(on); }
  ~ShapingScope() { SetTextShaping(previous_); }
  ShapingScope(const ShapingScope&) = delete;
  ShapingScope& operator=(const ShapingScope&) = delete;

 private:
  bool previous_;
};

// `text` drawn in black by TextOut at (x, 4) on a white w x h bitmap with
// `font`, the brush clear.
inline std::unique_ptr<TBitmap> DrawnLine(const TFont& font, const std::string& text, int32_t w = 400,
                                          int32_t h = 60, int32_t x = 10) {
  auto b = WhiteBitmap(w, h);
  b->Canvas().Brush.Style = bsClear;
  b->Canvas().Font = font;
  b->Canvas().Font.Color = clBlack;
  b->Canvas().TextOut(x, 4, text);
  return b;
}

// Whether any pixel of column x is not white.
inline bool Inked(const TBitmap& b, int32_t x) {
  for (int32_t y = 0; y < b.Height(); ++y)
    if (b.GetPixelColor(x, y) != clWhite) return true;
  return false;
}

// The first and one past the last column with ink ({0, 0} when none).
inline std::pair<int32_t, int32_t> InkColumns(const TBitmap& b) {
  int32_t left = b.Width(), right = 0;
  for (int32_t x = 0; x < b.Width(); ++x)
    if (Inked(b, x)) left = std::min(left, x), right = x + 1;
  return left < right ? std::pair{left, right} : std::pair{0, 0};
}
