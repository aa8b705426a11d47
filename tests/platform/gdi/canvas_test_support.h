// Shared by the canvas tests: a white bitmap and a font engine installed for
// one test.
#pragma once

#include <memory>

#include "platform/gdi/fontengine.h"
#include "platform/gdi/graphics.h"

// A w x h bitmap of `format` filled white.
inline std::unique_ptr<TBitmap> WhiteBitmap(int32_t w, int32_t h, TPixelFormat format = pf24bit) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(format);
  b->SetSize(w, h);
  b->Canvas().Brush.Color = clWhite;
  b->Canvas().FillRect(Rect(0, 0, w, h));
  return b;
}

// Installs an engine for one test and puts the previous one back.
class EngineScope {
 public:
  explicit EngineScope(std::unique_ptr<TFontEngine> engine) : previous_(SetFontEngine(std::move(engine))) {}
  ~EngineScope() { SetFontEngine(std::move(previous_)); }
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;

 private:
  std::unique_ptr<TFontEngine> previous_;
};
