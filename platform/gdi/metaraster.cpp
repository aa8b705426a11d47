#include "platform/gdi/metaraster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/fontengine.h"
#include "platform/sysutils.h"

namespace {
constexpr long double kPi = 3.14159265358979323846264338327950288L;

uint32_t Rop2(int rop2, uint32_t p, uint32_t d) {
  const int t = (rop2 - 1) & 15;
  uint32_t out = 0;
  if (t & 1) out |= ~p & ~d;
  if (t & 2) out |= ~p & d;
  if (t & 4) out |= p & ~d;
  if (t & 8) out |= p & d;
  return out & 0xFFFFFF;
}

uint32_t Rop3(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
  const uint32_t t = (rop >> 16) & 0xFF;
  uint32_t out = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(t & (1u << i))) continue;
    out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return out & 0xFFFFFF;
}

bool UsesSource(uint32_t rop) {
  const uint32_t t = (rop >> 16) & 0xFF;
  return ((t >> 2) & 0x33) != (t & 0x33);
}

}  // namespace

TRect MetaRect(long double x1, long double y1, long double x2, long double y2) {
  int32_t l = MetaRound(x1), t = MetaRound(y1), r = MetaRound(x2), b = MetaRound(y2);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return Rect(l, t, r, b);
}

void MetaArcPoints(std::vector<TMetaPoint>& out, long double cx, long double cy, long double rx, long double ry,
                   long double start, long double sweep) {
  long double span = std::fabs(sweep) * std::max(std::fabs(rx), std::fabs(ry));
  int n = static_cast<int>(std::min<long double>(std::max<long double>(span / 2, 8), 720));
  for (int i = 0; i <= n; ++i) {
    long double a = start + sweep * i / n;
    out.push_back(TMetaPoint{cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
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
  Put(x, y, rop2 == 13 ? (color & 0xFFFFFF) : Rop2(rop2, color, Get(x, y)));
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
                       const std::vector<int>& dashes, int64_t& phase, int rop2) {
  const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
  const int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  if (steps == 0) return;
  // Only the steps that can land in the clip box are walked: the segment's
  // parameter range inside the box, widened by a step on each side.
  long double t0 = 0, t1 = 1;
  auto clip = [&](long double p, long double q) {
    if (p == 0) return q >= 0;
    const long double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return false;
      if (r < t1) t1 = r;
    }
    return true;
  };
  const TRect& box = ClipBox();
  const long double L = box.Left - 1, T = box.Top - 1, R = box.Right + 1, B = box.Bottom + 1;
  const bool visible = clip(-dx, x0 - L) && clip(dx, R - x0) && clip(-dy, y0 - T) && clip(dy, B - y0);
  int64_t total = 0;
  for (int d : dashes) total += d;
  if (visible) {
    const int64_t i0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(t0 * steps)) - 1);
    const int64_t i1 = std::min<int64_t>(steps, static_cast<int64_t>(std::ceil(t1 * steps)) + 1);
    // Pixel i lies at the start plus i/steps of the way, rounded half up.
    auto at = [&](int64_t i, int64_t d) {
      const __int128 n = static_cast<__int128>(2) * i * d + steps;
      __int128 q = n / (2 * steps);
      if (n % (2 * steps) != 0 && n < 0) --q;
      return static_cast<int64_t>(q);
    };
    for (int64_t i = i0; i < i1; ++i) {
      bool on = true;
      if (total > 0) {
        int64_t pos = (phase + i) % total;
        size_t k = 0;
        while (pos >= dashes[k]) pos -= dashes[k++];
        on = (k % 2) == 0;
      }
      const int64_t x = x0 + at(i, dx), y = y0 + at(i, dy);
      if (on)
        Plot(static_cast<int32_t>(x), static_cast<int32_t>(y), color, rop2);
      else if (opaque)
        Plot(static_cast<int32_t>(x), static_cast<int32_t>(y), bk, rop2);
    }
  }
  if (total > 0) phase = (phase + steps) % total;
}

void TMetaRaster::Stroke(const std::vector<TMetaFigure>& figures, const TMetaPen& pen, TColor bkColor, int bkMode,
                         int rop2) {
  if (pen.Style == kPsNull) return;
  const uint32_t color = MetaColor(pen.Color);
  if (pen.Width <= 1) {
    static const std::vector<int> kDash{18, 6}, kDot{3, 3}, kDashDot{9, 6, 3, 6}, kDashDotDot{9, 3, 3, 3, 3, 3}, kNone;
    const std::vector<int>& dashes = pen.Style == kPsDash         ? kDash
                                     : pen.Style == kPsDot        ? kDot
                                     : pen.Style == kPsDashDot    ? kDashDot
                                     : pen.Style == kPsDashDotDot ? kDashDotDot
                                                                  : kNone;
    for (const TMetaFigure& f : figures) {
      int64_t phase = 0;
      const size_t n = f.Points.size();
      if (n == 0) continue;
      const size_t segs = f.Closed ? n : n - 1;
      for (size_t i = 0; i < segs; ++i) {
        const TMetaPoint& a = f.Points[i];
        const TMetaPoint& b = f.Points[(i + 1) % n];
        Line(MetaRound(a.X), MetaRound(a.Y), MetaRound(b.X), MetaRound(b.Y), color, MetaColor(bkColor),
             bkMode == kOpaque, dashes, phase, rop2);
      }
    }
    return;
  }
  // Wide pens: every segment as a band and every point as a disc, filled
  // together under the non-zero rule so that each pixel is drawn once.
  // Shapes that cannot reach the clip box are left out, and the points
  // handed to the fill are bounded, since each costs every row a test.
  std::vector<TMetaFigure> bands;
  const long double r = pen.Width / 2.0L;
  size_t points = 0;
  const TRect& clip = ClipBox();
  auto reaches = [&](long double x0, long double y0, long double x1, long double y1) {
    return std::max(x0, x1) + r + 1 >= clip.Left && std::min(x0, x1) - r - 1 <= clip.Right &&
           std::max(y0, y1) + r + 1 >= clip.Top && std::min(y0, y1) - r - 1 <= clip.Bottom;
  };
  auto add = [&](TMetaFigure&& figure) {
    points += figure.Points.size();
    bands.push_back(std::move(figure));
    return points < kMaxStrokePoints;
  };
  for (const TMetaFigure& f : figures) {
    const size_t n = f.Points.size();
    if (n == 0) continue;
    const size_t segs = f.Closed ? n : n - 1;
    bool room = true;
    for (size_t i = 0; i < segs && room; ++i) {
      const TMetaPoint& a = f.Points[i];
      const TMetaPoint& b = f.Points[(i + 1) % n];
      long double dx = b.X - a.X, dy = b.Y - a.Y, len = std::sqrt(dx * dx + dy * dy);
      if (!(len > 0) || !reaches(a.X, a.Y, b.X, b.Y)) continue;
      long double nx = -dy / len * r, ny = dx / len * r;
      TMetaFigure band;
      band.Closed = true;
      band.Points = {{a.X + nx, a.Y + ny}, {b.X + nx, b.Y + ny}, {b.X - nx, b.Y - ny}, {a.X - nx, a.Y - ny}};
      if (dx * ny - dy * nx < 0) std::reverse(band.Points.begin(), band.Points.end());
      room = add(std::move(band));
    }
    for (size_t i = 0; i < n && room; ++i) {
      const TMetaPoint& p = f.Points[i];
      if (!reaches(p.X, p.Y, p.X, p.Y)) continue;
      TMetaFigure disc;
      disc.Closed = true;
      MetaArcPoints(disc.Points, p.X, p.Y, r, r, 0, 2 * kPi);
      room = add(std::move(disc));
    }
    if (!room) break;
  }
  TMetaBrush solid;
  solid.Color = static_cast<TColor>(color);
  Fill(bands, true, solid, bkColor, bkMode, rop2);
}

void TMetaRaster::Blit(int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap* src, int32_t sx, int32_t sy,
                       int32_t sw, int32_t sh, uint32_t rop, const TMetaBrush& brush, TColor bkColor) {
  if (w == 0 || h == 0) return;
  const bool needSource = UsesSource(rop);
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
      Put(px, py, rop == 0x00CC0020 ? s : Rop3(rop, p, s, Get(px, py)));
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
