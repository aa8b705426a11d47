// Shared by the canvas tests: a white bitmap and a font engine installed for
// one test.
#pragma once

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/graphics.h"

// A w x h bitmap of `format` filled with `color`.
inline std::unique_ptr<TBitmap> FilledBitmap(int32_t w, int32_t h, TColor color, TPixelFormat format = pf24bit) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(format);
  b->SetSize(w, h);
  b->Canvas().Brush.Color = color;
  b->Canvas().FillRect(Rect(0, 0, w, h));
  return b;
}

// A w x h bitmap of `format` filled white.
inline std::unique_ptr<TBitmap> WhiteBitmap(int32_t w, int32_t h, TPixelFormat format = pf24bit) {
  return FilledBitmap(w, h, clWhite, format);
}

// The box of the pixels that differ from `background` (Right below Left
// when there are none).
inline TRect ChangedBox(const TBitmap& b, TColor background) {
  TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      if (b.GetPixelColor(x, y) != background) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  return r;
}

// Every pixel's colour, row by row, for comparing whole pictures.
inline std::vector<TColor> AllPixels(const TBitmap& b) {
  std::vector<TColor> out;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) out.push_back(b.GetPixelColor(x, y) & 0xFFFFFF);
  return out;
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
