// TFont and the text calls of TCanvas: text is UTF-8, drawn with the
// process-wide font engine at the top-left of its cell, over the brush
// colour unless the brush is clear.
#include "platform/gdi/text/fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/encoding.h"
#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/text/logfont.h"
#include "platform/gdi/canvas/scanconvert.h"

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
  spec.Charset = Charset;
  return spec;
}

namespace {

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
  // No text has no width: asking it starts no font engine (the caret of an
  // empty edit box is placed before any text is drawn).
  if (text.empty()) return 0;
  TFontEngine& engine = FontEngine();
  return Clamp32(ShapeText(engine, Font.Spec(), text).Width);
}

int32_t TCanvas::TextHeight(const std::string&) {
  // The font's height, whatever the text: nothing needs shaping for it.
  TFontMetrics m;
  if (!FontEngine().GetMetrics(Font.Spec(), m)) return 0;
  return m.Ascent + m.Descent;
}

TSize TCanvas::TextExtent(const std::string& text) {
  TFontEngine& engine = FontEngine();
  const TFontSpec spec = Font.Spec();
  TFontMetrics m;
  if (!engine.GetMetrics(spec, m)) return TSize{};
  return TSize{Clamp32(ShapeText(engine, spec, text).Width), m.Ascent + m.Descent};
}

namespace {
// The text's frame: u runs along the baseline, v down across it, both from
// the reference point; the escapement turns the frame counter-clockwise.
struct TTextFrame {
  long double X = 0, Y = 0, C = 1, S = 0;
  long double DeviceX(long double u, long double v) const { return X + u * C + v * S; }
  long double DeviceY(long double u, long double v) const { return Y - u * S + v * C; }
  long double U(long double dx, long double dy) const { return dx * C - dy * S; }
  long double V(long double dx, long double dy) const { return dx * S + dy * C; }
  // The device box (pixels) that the frame rectangle [u0,u1) x [v0,v1) covers.
  TRect Box(long double u0, long double v0, long double u1, long double v1) const {
    long double l = 1e30L, t = 1e30L, r = -1e30L, b = -1e30L;
    for (long double u : {u0, u1})
      for (long double v : {v0, v1}) {
        l = std::min(l, DeviceX(u, v)), r = std::max(r, DeviceX(u, v));
        t = std::min(t, DeviceY(u, v)), b = std::max(b, DeviceY(u, v));
      }
    auto clamp = [](long double v) { return static_cast<int32_t>(std::clamp<long double>(v, -(1 << 30), 1 << 30)); };
    return Rect(clamp(std::floor(l)), clamp(std::floor(t)), clamp(std::ceil(r)), clamp(std::ceil(b)));
  }
};

TTextFrame MakeFrame(int32_t x, int32_t y, int32_t tenths) {
  TTextFrame f;
  f.X = x, f.Y = y;
  const int32_t a = ((tenths % 3600) + 3600) % 3600;
  // Right angles exactly, so that turned text lands on whole pixels.
  switch (a) {
    case 0: f.C = 1, f.S = 0; break;
    case 900: f.C = 0, f.S = 1; break;
    case 1800: f.C = -1, f.S = 0; break;
    case 2700: f.C = 0, f.S = -1; break;
    default: {
      const long double r = a * 3.14159265358979323846264338327950288L / 1800;
      f.C = std::cos(r), f.S = std::sin(r);
    }
  }
  return f;
}

TRect Intersect(const TRect& a, const TRect& b) {
  TRect r = Rect(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom));
  if (r.Right <= r.Left || r.Bottom <= r.Top) r = TRect{};
  return r;
}


// Where each glyph of a shaped line starts along the baseline, from the
// start of the text, and the line's width. Without `dx` the glyphs follow
// their shaped advances. With it, a cluster whose code points all have an
// entry is as wide as their entries added up, its glyphs keeping their
// shaped places from its start; other clusters keep their shaped advances.
int64_t PlaceGlyphs(const TShapedText& shaped, const int32_t* dx, size_t dxCount, std::vector<int64_t>& at) {
  const std::vector<TShapedGlyph>& glyphs = shaped.Glyphs;
  at.resize(glyphs.size());
  if (!dx || dxCount == 0) {
    int64_t pen = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      at[i] = pen + glyphs[i].OffsetX;
      pen += glyphs[i].Advance;
    }
    return pen;
  }
  // A cluster runs from its first code point to the next cluster's.
  std::vector<uint32_t> starts;
  starts.reserve(glyphs.size());
  for (const TShapedGlyph& g : glyphs) starts.push_back(g.Cluster);
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  int64_t pen = 0;
  for (size_t i = 0; i < glyphs.size();) {
    size_t j = i;
    int64_t inside = 0;
    for (; j < glyphs.size() && glyphs[j].Cluster == glyphs[i].Cluster; ++j) {
      at[j] = pen + inside + glyphs[j].OffsetX;
      inside += glyphs[j].Advance;
    }
    const uint32_t first = glyphs[i].Cluster;
    const auto next = std::upper_bound(starts.begin(), starts.end(), first);
    const size_t end = next == starts.end() ? shaped.CodePoints : *next;
    if (end <= dxCount) {
      inside = 0;
      for (size_t c = first; c < end; ++c) inside += dx[c];
    }
    pen += inside;
    i = j;
  }
  return pen;
}

// Draws a shaped line; the canvas call's options and clip apply.
void DrawShaped(TCanvas& canvas, int32_t x, int32_t y, uint32_t options, const TRect* rect, const TShapedText& shaped,
                const int32_t* dx, size_t dxCount) {
  TRect visible = canvas.ClipRect();
  if (rect && (options & ETO_OPAQUE)) {
    const TBrush saved = canvas.Brush;
    canvas.Brush.Color = canvas.BkColor();
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(*rect);
    canvas.Brush = saved;
  }
  if (rect && (options & ETO_CLIPPED)) visible = Intersect(visible, *rect);
  if (visible.Right <= visible.Left) return;
  TFontEngine& engine = FontEngine();
  const TFont& font = canvas.Font;
  const TFontSpec spec = font.Spec();
  TFontMetrics m;
  if (!engine.GetMetrics(spec, m)) return;
  std::vector<int64_t> at;
  int64_t width = PlaceGlyphs(shaped, dx, dxCount, at);
  width = std::clamp<int64_t>(width, -(int64_t{1} << 30), int64_t{1} << 30);
  const TTextFrame frame = MakeFrame(x, y, font.Orientation);
  int64_t u0 = 0;
  switch (canvas.TextAlign & TA_CENTER) {
    case TA_RIGHT: u0 = -width; break;
    case TA_CENTER: u0 = -width / 2; break;
    default: break;
  }
  const int64_t vb =
      (canvas.TextAlign & TA_BASELINE) == TA_BASELINE ? 0 : (canvas.TextAlign & TA_BOTTOM) ? -m.Descent : m.Ascent;
  const TColor color = ColorToRGB(font.Color) & 0xFFFFFF;
  const bool aliased = font.Quality == NONANTIALIASED_QUALITY;
  TBitmap& target = canvas.Bitmap();
  auto inside = [&](int32_t px, int32_t py) {
    return px >= visible.Left && py >= visible.Top && px < visible.Right && py < visible.Bottom &&
           canvas.PtVisible(px, py);
  };
  // A frame rectangle filled in one colour, pixels by the centre rule.
  auto fill = [&](long double ua, long double va, long double ub, long double vb2, TColor c) {
    TScanFigure f;
    f.Closed = true;
    f.Points = {{frame.DeviceX(ua, va), frame.DeviceY(ua, va)}, {frame.DeviceX(ub, va), frame.DeviceY(ub, va)},
                {frame.DeviceX(ub, vb2), frame.DeviceY(ub, vb2)}, {frame.DeviceX(ua, vb2), frame.DeviceY(ua, vb2)}};
    ScanPolygons({f}, false, visible.Top, visible.Bottom, [&](int32_t top, int32_t bottom, const std::vector<int32_t>& xs) {
      for (int32_t py = top; py < bottom; ++py)
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
          for (int32_t px = std::max(xs[i], visible.Left); px < std::min(xs[i + 1], visible.Right); ++px)
            if (inside(px, py)) target.SetPixelColor(px, py, c);
      return true;
    });
  };
  if (canvas.BkMode() == OPAQUE && !(rect && (options & ETO_OPAQUE)))
    fill(static_cast<long double>(u0), static_cast<long double>(vb - m.Ascent), static_cast<long double>(u0 + width),
         static_cast<long double>(vb + m.Descent), ColorToRGB(canvas.BkColor()) & 0xFFFFFF);
  const int64_t reach = int64_t{m.Ascent} + m.Descent + kMaxFontEm;
  TGlyphImage g;
  for (size_t i = 0; i < shaped.Glyphs.size(); ++i) {
    const TShapedGlyph& sg = shaped.Glyphs[i];
    const int64_t pen = u0 + at[i], base = vb - sg.OffsetY;
    // Glyphs that cannot reach the visible box are not rendered at all.
    const TRect around = frame.Box(static_cast<long double>(pen - reach), static_cast<long double>(base - reach),
                                   static_cast<long double>(pen + std::llabs(sg.Advance) + reach),
                                   static_cast<long double>(base + reach));
    const bool near = Intersect(around, visible).Right > 0;
    if (near && engine.GetShapedGlyph(spec, sg, g) && g.Width > 0 && g.Height > 0) {
      const long double gu = static_cast<long double>(pen + g.Left), gv = static_cast<long double>(base - g.Top);
      const TRect box = Intersect(frame.Box(gu, gv, gu + g.Width, gv + g.Height), visible);
      for (int32_t py = box.Top; py < box.Bottom; ++py)
        for (int32_t px = box.Left; px < box.Right; ++px) {
          const long double ddx = px + 0.5L - frame.X, ddy = py + 0.5L - frame.Y;
          const long double col = std::floor(frame.U(ddx, ddy) - gu), row = std::floor(frame.V(ddx, ddy) - gv);
          if (col < 0 || row < 0 || col >= g.Width || row >= g.Height) continue;
          uint8_t coverage = g.Coverage[static_cast<size_t>(row) * static_cast<size_t>(g.Width) + static_cast<size_t>(col)];
          if (aliased) coverage = coverage >= 128 ? 255 : 0;
          if (coverage == 0 || !inside(px, py)) continue;
          target.SetPixelColor(px, py, coverage == 255 ? color : MixColor(color, target.GetPixelColor(px, py), coverage));
        }
    }
  }
  // Underline and strike-out run under the whole text.
  const long double thick = std::max(1, m.LineThickness);
  if (font.Style.contains(fsUnderline))
    fill(static_cast<long double>(u0), static_cast<long double>(vb + m.UnderlineOffset),
         static_cast<long double>(u0 + width), vb + m.UnderlineOffset + thick, color);
  if (font.Style.contains(fsStrikeOut))
    fill(static_cast<long double>(u0), static_cast<long double>(vb - m.StrikeOutOffset),
         static_cast<long double>(u0 + width), vb - m.StrikeOutOffset + thick, color);
}
}  // namespace

void TCanvas::ExtTextOut(int32_t x, int32_t y, uint32_t options, const TRect* rect, const std::string& text,
                         const int32_t* dx, size_t dxCount) {
  DrawShaped(*this, x, y, options, rect, ShapeText(FontEngine(), Font.Spec(), text), dx, dxCount);
}

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  const TShapedText shaped = ShapeText(FontEngine(), Font.Spec(), text);
  DrawShaped(*this, x, y, 0, nullptr, shaped, nullptr, 0);
  MoveTo(Clamp32(x + shaped.Width), y);
}

void TCanvas::TextRect(const TRect& rect, int32_t x, int32_t y, const std::string& text) {
  ExtTextOut(x, y, ETO_CLIPPED | (Brush.Style != bsClear ? uint32_t{ETO_OPAQUE} : uint32_t{0}), &rect, text);
}
