// A small white bitmap with the drawing context one object gets, set up as
// the control sets it before a kind drawer runs (pen and brush of the
// record, client corners given by hand), and a font engine that records the
// fonts asked for and can be made to fail.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/graphics.h"

struct DrawBench {
  TBitmap bmp;
  std::unique_ptr<TIMCanvas> canvas;
  TIMVDrawContext ctx;

  DrawBench(int32_t w, int32_t h) {
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(w, h);
    Clear();
    canvas = std::make_unique<TIMCanvas>(bmp.Canvas(), false, false);
    ctx.Canvas = canvas.get();
    ctx.Dest = &bmp;
    ctx.ViewFlag = false;
  }
  void Clear() {
    bmp.Canvas().Brush.Color = clWhite;
    bmp.Canvas().Brush.Style = bsSolid;
    bmp.Canvas().FillRect(Rect(0, 0, bmp.Width(), bmp.Height()));
  }
  // Corners in client pixels = bitmap pixels (no view, scale 1); pen and
  // brush as the record asks.
  void Place(TIMVItemRecord& r) {
    ctx.X1 = r.X1;
    ctx.Y1 = r.Y1;
    ctx.X2 = r.X2;
    ctx.Y2 = r.Y2;
    ctx.X2p = r.X2 + 1;
    ctx.Y2p = r.Y2 + 1;
    ctx.PenWidth = r.PenWidth;
    canvas->Pen().SetMode(pmCopy);
    canvas->Pen().SetStyle(static_cast<TPenStyle>(r.PenStyle));
    canvas->Pen().SetWidth(static_cast<float>(r.PenWidth));
    canvas->Pen().SetColor(r.PenColor);
    canvas->Brush().SetColor(r.BrushColor);
    // A style byte no brush knows is left to the drawer under test.
    canvas->Brush().SetStyle(static_cast<TBrushStyle>(std::min<uint8_t>(r.BrushStyle, bsDiagCross)));
    r.DrawnBounds = Rect(2000000000, 2000000000, -2000000000, -2000000000);
  }
  TColor At(int32_t x, int32_t y) const { return const_cast<TBitmap&>(bmp).Canvas().Pixels(x, y) & 0xFFFFFF; }
  bool Ink(int32_t x, int32_t y) const { return At(x, y) != 0xFFFFFF; }
  // The box of every inked pixel within `area` (right and bottom inclusive);
  // Left > Right when there is none.
  TRect InkBox(TRect area) const {
    TRect box = Rect(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int32_t y = area.Top; y <= area.Bottom; ++y)
      for (int32_t x = area.Left; x <= area.Right; ++x)
        if (Ink(x, y)) {
          box.Left = std::min(box.Left, x);
          box.Top = std::min(box.Top, y);
          box.Right = std::max(box.Right, x);
          box.Bottom = std::max(box.Bottom, y);
        }
    return box;
  }
  int32_t InkCount(TRect area) const {
    int32_t n = 0;
    for (int32_t y = area.Top; y <= area.Bottom; ++y)
      for (int32_t x = area.Left; x <= area.Right; ++x) n += Ink(x, y) ? 1 : 0;
    return n;
  }
};

// A rectangle as four numbers, for comparing and printing.
inline std::array<int32_t, 4> Box4(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// A font record of the given em height in the synthetic engine's faces.
inline std::unique_ptr<TLogFont> EmFont(int32_t em) {
  auto lf = std::make_unique<TLogFont>();
  lf->lfHeight = -em;
  SetLogFontFace(*lf, "Arial");
  return lf;
}

// Wraps the synthetic engine: records the character sets asked for and
// raises from glyph requests while `fail` is set.
class RecordingFontEngine : public TFontEngine {
 public:
  struct Log {
    std::vector<TFontCharset> charsets;
    bool fail = false;
  };
  explicit RecordingFontEngine(Log& log) : log_(log), inner_(CreateSyntheticFontEngine()) {}
  bool GetMetrics(const TFontSpec& spec, TFontMetrics& metrics) override {
    log_.charsets.push_back(spec.Charset);
    if (log_.fail) throw std::runtime_error("font engine failed");
    return inner_->GetMetrics(spec, metrics);
  }
  bool GetGlyph(const TFontSpec& spec, char32_t code, TGlyphImage& glyph) override {
    log_.charsets.push_back(spec.Charset);
    if (log_.fail) throw std::runtime_error("font engine failed");
    return inner_->GetGlyph(spec, code, glyph);
  }
  int32_t GetAdvance(const TFontSpec& spec, char32_t code) override {
    log_.charsets.push_back(spec.Charset);
    if (log_.fail) throw std::runtime_error("font engine failed");
    return inner_->GetAdvance(spec, code);
  }

 private:
  Log& log_;
  std::unique_ptr<TFontEngine> inner_;
};
