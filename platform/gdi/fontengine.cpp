// The synthetic font engine and the process-wide engine that canvases use.
#include "platform/gdi/fontengine.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

int32_t TFontEngine::GetAdvance(const TFontSpec& spec, char32_t code) {
  TGlyphImage glyph;
  return GetGlyph(spec, code, glyph) ? glyph.Advance : 0;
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
