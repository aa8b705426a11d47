#include "platform/gdi/metafile/metaraster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/text/fontengine.h"
#include "platform/gdi/canvas/linestep.h"
#include "platform/gdi/canvas/rasterops.h"
#include "platform/sysutils.h"


TRect MetaRect(long double x1, long double y1, long double x2, long double y2) {
  int32_t l = MetaRound(x1), t = MetaRound(y1), r = MetaRound(x2), b = MetaRound(y2);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return Rect(l, t, r, b);
}

std::shared_ptr<TBitmap> MetaDib(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize) {
  if (infoSize < 12 || infoSize > (1u << 20) || bitsSize > (1u << 28)) return nullptr;
  uint32_t hs;
  std::memcpy(&hs, info, 4);
  int64_t w, h;
  if (hs == 12) {
    uint16_t a, b;
    std::memcpy(&a, info + 4, 2);
    std::memcpy(&b, info + 6, 2);
    w = a, h = b;
  } else {
    if (hs < 40 || infoSize < 40) return nullptr;
    int32_t a, b;
    std::memcpy(&a, info + 4, 4);
    std::memcpy(&b, info + 8, 4);
    w = a, h = b;
  }
  if (w <= 0 || h == 0 || w * std::llabs(h) > (int64_t{1} << 26)) return nullptr;
  std::vector<uint8_t> file(14 + infoSize + bitsSize);
  const uint32_t total = static_cast<uint32_t>(file.size());
  const uint32_t off = static_cast<uint32_t>(14 + infoSize);
  file[0] = 'B', file[1] = 'M';
  std::memcpy(&file[2], &total, 4);
  std::memcpy(&file[10], &off, 4);
  std::memcpy(&file[14], info, infoSize);
  if (bitsSize) std::memcpy(&file[off], bits, bitsSize);
  try {
    TMemoryStream stream;
    stream.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
    stream.SetPosition(0);
    auto bmp = std::make_shared<TBitmap>();
    bmp->LoadFromStream(stream);
    if (bmp->Empty()) return nullptr;
    return bmp;
  } catch (const std::exception&) {
    return nullptr;
  }
}

TMetaRaster::TMetaRaster(TBitmap& target, const TRect& bounds, const TPixelRegion* clip) : target_(target) {
  bounds_ = Rect(std::max(bounds.Left, 0), std::max(bounds.Top, 0), std::min(bounds.Right, target.Width()),
                 std::min(bounds.Bottom, target.Height()));
  if (bounds_.Right < bounds_.Left) bounds_.Right = bounds_.Left;
  if (bounds_.Bottom < bounds_.Top) bounds_.Bottom = bounds_.Top;
  base_ = TPixelRegion::FromRect(bounds_);
  if (clip) base_ = TPixelRegion::Combine(base_, *clip, RGN_AND).value_or(TPixelRegion());
  SetClip(base_);
  fast24_ = target.PixelFormat() == pf24bit || target.PixelFormat() == pfDevice;
}

void TMetaRaster::SetClip(const TPixelRegion& clip) {
  clip_ = clip;
  clipSimple_ = clip_.Kind() != COMPLEXREGION;
}

void TMetaRaster::IntersectClip(const TRect& r) { CombineClip(TPixelRegion::FromRect(r), RGN_AND); }

void TMetaRaster::ExcludeClip(const TRect& r) { CombineClip(TPixelRegion::FromRect(r), RGN_DIFF); }

void TMetaRaster::CombineClip(const TPixelRegion& region, int mode) {
  std::optional<TPixelRegion> next = TPixelRegion::Combine(clip_, region, mode);
  if (next && mode != RGN_AND && mode != RGN_DIFF) next = TPixelRegion::Combine(*next, base_, RGN_AND);
  if (!next || next->Bands().size() > kMaxClipBands) return;
  SetClip(*next);
}

uint32_t TMetaRaster::Get(int32_t x, int32_t y) const {
  if (fast24_) {
    const uint8_t* p = target_.ScanLine(y) + 3 * static_cast<int64_t>(x);
    return p[2] | (p[1] << 8) | (p[0] << 16);
  }
  return static_cast<uint32_t>(target_.GetPixelColor(x, y)) & 0xFFFFFF;
}

void TMetaRaster::Put(int32_t x, int32_t y, uint32_t v) {
  if (fast24_) {
    uint8_t* p = target_.ScanLine(y) + 3 * static_cast<int64_t>(x);
    p[0] = static_cast<uint8_t>(v >> 16), p[1] = static_cast<uint8_t>(v >> 8), p[2] = static_cast<uint8_t>(v);
    return;
  }
  target_.SetPixelColor(x, y, static_cast<TColor>(v));
}

void TMetaRaster::Plot(int32_t x, int32_t y, uint32_t color, int rop2) {
  if (!Visible(x, y)) return;
  Put(x, y, rop2 == R2_COPYPEN ? (color & 0xFFFFFF) : ApplyRop2(rop2, color, Get(x, y)));
}

uint32_t TMetaRaster::BrushPixel(const TMetaBrush& brush, int32_t x, int32_t y, TColor bkColor, int bkMode,
                                 bool& draw) const {
  draw = true;
  switch (brush.Style) {
    case kBsHatched: {
      const bool on = HatchPixelOn(brush.Hatch, x, y);
      if (on) return MetaColor(brush.Color);
      draw = bkMode == kOpaque;
      return MetaColor(bkColor);
    }
    case kBsPattern:
    case kBsDibPattern:
    case kBsDibPatternPt:
      if (brush.Pattern && !brush.Pattern->Empty()) {
        const int32_t w = brush.Pattern->Width(), h = brush.Pattern->Height();
        return static_cast<uint32_t>(brush.Pattern->GetPixelColor(((x % w) + w) % w, ((y % h) + h) % h)) & 0xFFFFFF;
      }
      return MetaColor(brush.Color);
    default:
      return MetaColor(brush.Color);
  }
}

void TMetaRaster::Fill(const std::vector<TMetaFigure>& figures, bool winding, const TMetaBrush& brush, TColor bkColor,
                       int bkMode, int rop2) {
  if (brush.Style == kBsNull) return;
  const TRect& clip = ClipBox();
  ScanPolygons(figures, winding, clip.Top, clip.Bottom,
               [&](int32_t top, int32_t bottom, const std::vector<int32_t>& xs) {
                 for (int32_t y = top; y < bottom; ++y)
                   for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                     const int32_t x0 = std::max(xs[i], clip.Left), x1 = std::min(xs[i + 1], clip.Right);
                     for (int32_t x = x0; x < x1; ++x) {
                       bool draw;
                       const uint32_t c = BrushPixel(brush, x, y, bkColor, bkMode, draw);
                       if (draw) Plot(x, y, c, rop2);
                     }
                   }
                 return true;
               });
}

void TMetaRaster::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t color, uint32_t bk, bool opaque,
                       TDashes& dashes, int rop2) {
  StepDashed(x0, y0, x1, y1, ClipBox(), dashes, opaque,
             [&](int32_t x, int32_t y, bool on) { Plot(x, y, on ? color : bk, rop2); });
}

void TMetaRaster::Stroke(const std::vector<TMetaFigure>& figures, const TMetaPen& pen, TColor bkColor, int bkMode,
                         int rop2) {
  if (pen.Style == kPsNull) return;
  const uint32_t color = MetaColor(pen.Color);
  if (pen.Width <= 1) {
    // The metafile pen styles number as the canvas's (psDash .. psDashDotDot).
    for (const TMetaFigure& f : figures) {
      TDashes dashes = TDashes::ForStyle(pen.Style);
      const size_t n = f.Points.size();
      if (n == 0) continue;
      const size_t segs = f.Closed ? n : n - 1;
      for (size_t i = 0; i < segs; ++i) {
        const TMetaPoint& a = f.Points[i];
        const TMetaPoint& b = f.Points[(i + 1) % n];
        Line(MetaRound(a.X), MetaRound(a.Y), MetaRound(b.X), MetaRound(b.Y), color, MetaColor(bkColor),
             bkMode == kOpaque, dashes, rop2);
      }
    }
    return;
  }
  // Wide pens: the canvas's bands and discs, filled together under the
  // non-zero rule so that each pixel is drawn once.
  std::vector<TMetaFigure> bands;
  WidePenFigures(figures, pen.Width, ClipBox(), kMaxStrokePoints, bands);
  TMetaBrush solid;
  solid.Color = static_cast<TColor>(color);
  Fill(bands, true, solid, bkColor, bkMode, rop2);
}

void TMetaRaster::Blit(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap* src, int32_t sx, int32_t sy,
                       int32_t sw, int32_t sh, uint32_t rop, const TMetaBrush& brush, TColor bkColor) {
  if (w == 0 || h == 0) return;
  const bool needSource = RopUsesSource(rop);
  if (needSource && (src == nullptr || sw == 0 || sh == 0)) return;
  bool flipX = false, flipY = false;
  if (w < 0) x += w, w = -w, flipX = true;
  if (h < 0) y += h, h = -h, flipY = true;
  if (sw < 0) sx += sw, sw = -sw, flipX = !flipX;
  if (sh < 0) sy += sh, sh = -sh, flipY = !flipY;
  const TRect& clip = ClipBox();
  const int32_t x0 = std::max(x, clip.Left), x1 = static_cast<int32_t>(std::min<int64_t>(int64_t{x} + w, clip.Right));
  const int32_t y0 = std::max(y, clip.Top), y1 = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + h, clip.Bottom));
  for (int32_t py = y0; py < y1; ++py) {
    int64_t ry = py - int64_t{y};
    if (flipY) ry = h - 1 - ry;
    const int64_t srcY = sy + ry * sh / h;
    for (int32_t px = x0; px < x1; ++px) {
      if (!clipSimple_ && !clip_.Contains(px, py)) continue;
      uint32_t s = 0;
      if (needSource) {
        int64_t rx = px - int64_t{x};
        if (flipX) rx = w - 1 - rx;
        const int64_t srcX = sx + rx * sw / w;
        if (srcX < 0 || srcY < 0 || srcX >= src->Width() || srcY >= src->Height()) continue;
        s = static_cast<uint32_t>(src->GetPixelColor(static_cast<int32_t>(srcX), static_cast<int32_t>(srcY))) &
            0xFFFFFF;
      }
      bool draw;
      const uint32_t p = BrushPixel(brush, px, py, bkColor, kOpaque, draw);
      Put(px, py, rop == SRCCOPY ? s : ApplyRop3(rop, p, s, Get(px, py)));
    }
  }
}

void TMetaRaster::Glyphs(int32_t x, int32_t baseline, const std::vector<char32_t>& text,
                         const std::vector<int32_t>& dx, const TFontSpec& spec, TColor color, bool underline,
                         bool strikeOut) {
  TFontEngine& engine = FontEngine();
  TFontMetrics m;
  if (!engine.GetMetrics(spec, m)) return;
  const uint32_t c = MetaColor(color);
  int64_t pen = x;
  TGlyphImage g;
  for (size_t i = 0; i < text.size(); ++i) {
    if (pen < bounds_.Left - 4096 || pen > bounds_.Right + 4096) break;
    if (engine.GetGlyph(spec, text[i], g)) {
      for (int32_t gy = 0; gy < g.Height; ++gy)
        for (int32_t gx = 0; gx < g.Width; ++gx) {
          const size_t k = static_cast<size_t>(gy) * g.Width + gx;
          if (k < g.Coverage.size() && g.Coverage[k] >= 128)
            Plot(static_cast<int32_t>(pen + g.Left + gx), baseline - g.Top + gy, c, 13);
        }
    }
    pen += i < dx.size() ? dx[i] : g.Advance;
  }
  auto rule = [&](int32_t firstRow) {
    for (int32_t t = 0; t < std::max(1, m.LineThickness); ++t)
      for (int64_t px = x; px < pen; ++px) Plot(static_cast<int32_t>(px), firstRow + t, c, 13);
  };
  if (underline) rule(baseline + m.UnderlineOffset);
  if (strikeOut) rule(baseline - m.StrikeOutOffset);
}
