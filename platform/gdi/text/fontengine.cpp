// The synthetic font engine and the process-wide engine that canvases use.
#include "platform/gdi/text/fontengine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/encoding.h"
#include "platform/gdi/text/textbidi.h"

int32_t TFontEngine::GetAdvance(const TFontSpec& spec, char32_t code) {
  TGlyphImage glyph;
  return GetGlyph(spec, code, glyph) ? glyph.Advance : 0;
}

bool TFontEngine::Shape(const TFontSpec& spec, std::u32string_view run, bool rightToLeft,
                        std::vector<TShapedGlyph>& out) {
  const size_t first = out.size();
  for (size_t i = 0; i < run.size(); ++i) {
    TShapedGlyph g;
    g.Glyph = static_cast<uint32_t>(run[i]);
    g.Cluster = static_cast<uint32_t>(i);
    g.Advance = GetAdvance(spec, run[i]);
    out.push_back(g);
  }
  if (rightToLeft) std::reverse(out.begin() + static_cast<ptrdiff_t>(first), out.end());
  return true;
}

bool TFontEngine::GetShapedGlyph(const TFontSpec& spec, const TShapedGlyph& glyph, TGlyphImage& image) {
  return GetGlyph(spec, static_cast<char32_t>(glyph.Glyph), image);
}

namespace {
std::atomic<bool> shapingOn{true};
}  // namespace

void SetTextShaping(bool on) { shapingOn.store(on, std::memory_order_relaxed); }

bool TextShaping() { return shapingOn.load(std::memory_order_relaxed); }

TShapedText ShapeText(TFontEngine& engine, const TFontSpec& spec, std::string_view text) {
  TShapedText shaped;
  std::u32string codes;
  codes.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) codes.push_back(NextCodePoint(text, pos));
  shaped.CodePoints = codes.size();
  // Clusters are 32-bit; no line of text comes near that.
  if (codes.size() > UINT32_MAX / 2) codes.resize(UINT32_MAX / 2);
  if (!TextShaping()) {
    shaped.Glyphs.reserve(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) {
      TShapedGlyph g;
      g.Glyph = static_cast<uint32_t>(codes[i]);
      g.Cluster = static_cast<uint32_t>(i);
      g.Advance = engine.GetAdvance(spec, codes[i]);
      shaped.Glyphs.push_back(g);
    }
  } else {
    std::vector<TShapedGlyph> run;
    for (const TBidiRun& r : BidiRuns(codes)) {
      run.clear();
      engine.Shape(spec, std::u32string_view(codes).substr(r.Start, r.Length), r.RightToLeft, run);
      for (TShapedGlyph& g : run) {
        g.Cluster = static_cast<uint32_t>(std::min<size_t>(g.Cluster, r.Length - 1) + r.Start);
        shaped.Glyphs.push_back(g);
      }
    }
  }
  for (const TShapedGlyph& g : shaped.Glyphs) shaped.Width += g.Advance;
  return shaped;
}

namespace {

class TSyntheticFontEngine final : public TFontEngine {
 public:
  bool GetMetrics(const TFontSpec& spec, TFontMetrics& m) override {
    const TSize size = Size(spec);
    const int32_t e = size.Em;
    m.Descent = e / 4;
    m.Ascent = size.Cell - m.Descent;
    m.InternalLeading = size.Cell - e;
    m.UnderlineOffset = 0;
    m.StrikeOutOffset = (e - e / 4) / 2;
    m.LineThickness = 1;
    return true;
  }
  bool GetGlyph(const TFontSpec& spec, char32_t code, TGlyphImage& g) override {
    const int32_t e = Size(spec).Em;
    g.Advance = GetAdvance(spec, code);
    g.Left = 0;
    g.Top = e - e / 4;
    if (code <= 0x20) {
      g.Width = g.Height = 0;
      g.Coverage.clear();
      return true;
    }
    g.Width = std::max(1, g.Advance - 1);
    g.Height = g.Top;
    g.Coverage.assign(static_cast<size_t>(g.Width) * static_cast<size_t>(g.Height), 255);
    return true;
  }
  int32_t GetAdvance(const TFontSpec& spec, char32_t) override {
    return std::max(1, Size(spec).Em / 2) + (spec.Bold ? 1 : 0);
  }

 private:
  struct TSize {
    int32_t Em, Cell;
  };
  static TSize Size(const TFontSpec& spec) {
    if (spec.Height > 0) {
      const int32_t h = std::min(spec.Height, kMaxFontEm + kMaxFontEm / 4);
      return TSize{h - h / 5, h};
    }
    const int64_t e = spec.Height == 0 ? 12 : std::min<int64_t>(-static_cast<int64_t>(spec.Height), kMaxFontEm);
    return TSize{static_cast<int32_t>(e), static_cast<int32_t>(e)};
  }
};

std::mutex& EngineMutex() {
  static std::mutex m;
  return m;
}
std::unique_ptr<TFontEngine>& EngineSlot() {
  static std::unique_ptr<TFontEngine> engine;
  return engine;
}

}  // namespace

int32_t CapFontHeight(long double Height) {
  if (std::isnan(Height)) return 0;
  if (Height < 0) return Height <= -kMaxFontEm ? -kMaxFontEm : static_cast<int32_t>(Height);
  constexpr int32_t kMaxCell = kMaxFontEm + kMaxFontEm / 4;
  return Height >= kMaxCell ? kMaxCell : static_cast<int32_t>(Height);
}

std::unique_ptr<TFontEngine> CreateSyntheticFontEngine() { return std::make_unique<TSyntheticFontEngine>(); }

TFontEngine& FontEngine() {
  std::lock_guard<std::mutex> lock(EngineMutex());
  std::unique_ptr<TFontEngine>& slot = EngineSlot();
  if (!slot) {
    slot = CreateFreeTypeFontEngine();
    if (!slot) slot = CreateSyntheticFontEngine();
  }
  return *slot;
}

std::unique_ptr<TFontEngine> SetFontEngine(std::unique_ptr<TFontEngine> engine) {
  std::lock_guard<std::mutex> lock(EngineMutex());
  std::unique_ptr<TFontEngine> previous = std::move(EngineSlot());
  EngineSlot() = std::move(engine);
  return previous;
}
