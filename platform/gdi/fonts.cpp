// TFont and the text calls of TCanvas: text is UTF-8, drawn with the
// process-wide font engine at the top-left of its cell, over the brush
// colour unless the brush is clear.
#include "platform/gdi/fonts.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/encoding.h"
#include "platform/gdi/fontengine.h"
#include "platform/gdi/graphics.h"

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const int64_t p = static_cast<int64_t>(a) * b;
  const bool negative = (p < 0) != (c < 0);
  const int64_t ap = std::llabs(p), ac = std::llabs(static_cast<int64_t>(c));
  const int64_t q = (ap + ac / 2) / ac;
  const int64_t r = negative ? -q : q;
  return static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

int32_t TFont::Size() const { return -MulDiv(height_, 72, PixelsPerInch); }

void TFont::SetSize(int32_t size) { height_ = -MulDiv(size, PixelsPerInch, 72); }

TFontSpec TFont::Spec() const {
  TFontSpec spec;
  spec.Name = Name;
  spec.Height = height_;
  spec.Bold = Style.contains(fsBold);
  spec.Italic = Style.contains(fsItalic);
  return spec;
}

namespace {

// The advances of the text's characters added up.
int64_t TextAdvance(TFontEngine& engine, const TFontSpec& spec, std::string_view text) {
  int64_t width = 0;
  for (size_t pos = 0; pos < text.size();) width += engine.GetAdvance(spec, NextCodePoint(text, pos));
  return width;
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// c over d by coverage 0..255, each channel rounded.
TColor MixColor(TColor c, TColor d, int32_t coverage) {
  auto mix = [coverage](int32_t a, int32_t b) { return (a * coverage + b * (255 - coverage) + 127) / 255; };
  return RGB(static_cast<uint8_t>(mix(GetRValue(c), GetRValue(d))),
             static_cast<uint8_t>(mix(GetGValue(c), GetGValue(d))),
             static_cast<uint8_t>(mix(GetBValue(c), GetBValue(d))));
}

}  // namespace

int32_t TCanvas::TextWidth(const std::string& text) {
  return Clamp32(TextAdvance(FontEngine(), Font.Spec(), text));
}

int32_t TCanvas::TextHeight(const std::string& text) { return TextExtent(text).cy; }

TSize TCanvas::TextExtent(const std::string& text) {
  TFontEngine& engine = FontEngine();
  const TFontSpec spec = Font.Spec();
  TFontMetrics m;
  if (!engine.GetMetrics(spec, m)) return TSize{};
  return TSize{Clamp32(TextAdvance(engine, spec, text)), m.Ascent + m.Descent};
}

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  TFontEngine& engine = FontEngine();
  const TFontSpec spec = Font.Spec();
  TFontMetrics m;
  const int64_t width = TextAdvance(engine, spec, text);
  if (engine.GetMetrics(spec, m)) {
    const int64_t right = x + width;
    if (Brush.Style != bsClear)
      FillRect(TRect{x, y, Clamp32(right), Clamp32(int64_t{y} + m.Ascent + m.Descent)});
    const TColor color = ColorToRGB(Font.Color) & 0xFFFFFF;
    const int64_t baseline = int64_t{y} + m.Ascent;
    const int64_t width64 = target_.Width(), height64 = target_.Height();
    int64_t pen = x;
    TGlyphImage glyph;
    for (size_t pos = 0; pos < text.size() && pen < width64;) {
      if (!engine.GetGlyph(spec, NextCodePoint(text, pos), glyph)) break;
      for (int32_t row = 0; row < glyph.Height; ++row) {
        const int64_t py = baseline - glyph.Top + row;
        if (py < 0 || py >= height64) continue;
        for (int32_t col = 0; col < glyph.Width; ++col) {
          const int64_t px = pen + glyph.Left + col;
          if (px < 0 || px >= width64) continue;
          const uint8_t coverage =
              glyph.Coverage[static_cast<size_t>(row) * static_cast<size_t>(glyph.Width) + static_cast<size_t>(col)];
          if (coverage == 0) continue;
          const auto cx = static_cast<int32_t>(px), cy = static_cast<int32_t>(py);
          SetPixels(cx, cy, coverage == 255 ? color : MixColor(color, Pixels(cx, cy), coverage));
        }
      }
      pen += glyph.Advance;
    }
    // Underline and strike-out run under the whole text.
    auto line = [&](int64_t top) {
      for (int64_t py = top; py < top + m.LineThickness; ++py) {
        if (py < 0 || py >= height64) continue;
        for (int64_t px = std::max<int64_t>(x, 0); px < std::min(right, width64); ++px)
          SetPixels(static_cast<int32_t>(px), static_cast<int32_t>(py), color);
      }
    };
    if (Font.Style.contains(fsUnderline)) line(baseline + m.UnderlineOffset);
    if (Font.Style.contains(fsStrikeOut)) line(baseline - m.StrikeOutOffset);
  }
  MoveTo(Clamp32(x + width), y);
}
