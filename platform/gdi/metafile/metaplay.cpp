#include "platform/gdi/metafile/metaplay.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/text/fontengine.h"
#include "platform/mathconst.h"

namespace {
constexpr size_t kMaxStack = 1024;

bool Finite(long double v) { return std::isfinite(v) && std::fabs(v) < 1e15L; }

// Bezier segments flattened into `out` (the start point not repeated).
void Flatten(std::vector<TMetaPoint>& out, const TMetaPoint p0, const TMetaPoint& p1, const TMetaPoint& p2,
             const TMetaPoint& p3) {
  const long double len = std::fabs(p1.X - p0.X) + std::fabs(p1.Y - p0.Y) + std::fabs(p2.X - p1.X) +
                          std::fabs(p2.Y - p1.Y) + std::fabs(p3.X - p2.X) + std::fabs(p3.Y - p2.Y);
  const int n = static_cast<int>(std::clamp<long double>(len / 3, 1, 256));
  for (int i = 1; i <= n; ++i) {
    const long double t = static_cast<long double>(i) / n, u = 1 - t;
    out.push_back(TMetaPoint{u * u * u * p0.X + 3 * u * u * t * p1.X + 3 * u * t * t * p2.X + t * t * t * p3.X,
                             u * u * u * p0.Y + 3 * u * u * t * p1.Y + 3 * u * t * t * p2.Y + t * t * t * p3.Y});
  }
}
}  // namespace

TMetaPlayer::TMetaPlayer(TBitmap& target, const TRect& rect, const TPixelRegion* clip) : Raster(target, rect, clip) {
  S.Clip = Raster.Clip();
  S.Font.Face = "Arial";
}

TMetaPoint TMetaPlayer::ToDevice(long double x, long double y) const {
  long double wx = x, wy = y;
  if (Enhanced) {
    wx = x * S.M11 + y * S.M21 + S.Dx;
    wy = x * S.M12 + y * S.M22 + S.Dy;
  }
  long double px, py;
  long double mm = 0;
  switch (S.MapMode) {
    case 2: mm = 0.1L; break;
    case 3: mm = 0.01L; break;
    case 4: mm = 0.254L; break;
    case 5: mm = 0.0254L; break;
    case 6: mm = 25.4L / 1440; break;
    default: break;
  }
  if (!Enhanced || S.MapMode == 8 || S.MapMode == 7) {
    long double sx = S.VpExtX / S.WinExtX, sy = S.VpExtY / S.WinExtY;
    if (Enhanced && S.MapMode == 7) {
      const long double m = std::min(std::fabs(sx), std::fabs(sy));
      sx = sx < 0 ? -m : m;
      sy = sy < 0 ? -m : m;
    }
    px = (wx - S.WinOrgX) * sx + S.VpOrgX;
    py = (wy - S.WinOrgY) * sy + S.VpOrgY;
  } else if (mm > 0) {
    px = (wx - S.WinOrgX) * mm * PxPerMmX + S.VpOrgX;
    py = -(wy - S.WinOrgY) * mm * PxPerMmY + S.VpOrgY;
  } else {
    px = wx - S.WinOrgX + S.VpOrgX;
    py = wy - S.WinOrgY + S.VpOrgY;
  }
  TMetaPoint d{px * BaseSX + BaseX, py * BaseSY + BaseY};
  if (!Finite(d.X)) d.X = 0;
  if (!Finite(d.Y)) d.Y = 0;
  return d;
}

long double TMetaPlayer::ScaleX() const {
  TMetaPoint a = ToDevice(0, 0), b = ToDevice(1, 0);
  return std::hypot(b.X - a.X, b.Y - a.Y);
}

long double TMetaPlayer::ScaleY() const {
  TMetaPoint a = ToDevice(0, 0), b = ToDevice(0, 1);
  return std::hypot(b.X - a.X, b.Y - a.Y);
}

void TMetaPlayer::Save() {
  if (stack_.size() >= kMaxStack) return;
  S.Clip = Raster.Clip();
  stack_.push_back(S);
}

void TMetaPlayer::Restore(int32_t n) {
  int64_t level = n < 0 ? static_cast<int64_t>(stack_.size()) + n : static_cast<int64_t>(n) - 1;
  if (level < 0 || level >= static_cast<int64_t>(stack_.size())) return;
  S = stack_[static_cast<size_t>(level)];
  stack_.resize(static_cast<size_t>(level));
  Raster.SetClip(S.Clip);
}

void TMetaPlayer::Select(const TMetaObject& obj) {
  switch (obj.Kind) {
    case kObjPen: S.Pen = obj.Pen, S.PenWidth = obj.PenWidth; break;
    case kObjBrush: S.Brush = obj.Brush; break;
    case kObjFont: S.Font = obj.Font; break;
    default: break;
  }
}

TMetaPen TMetaPlayer::DevicePen() const {
  TMetaPen p = S.Pen;
  const long double w = S.PenWidth * ScaleX();
  p.Width = w < 1.5L ? 1 : static_cast<int32_t>(std::min<long double>(MetaRound(w), 4096));
  return p;
}

std::vector<TMetaPoint> TMetaPlayer::Device(const std::vector<TMetaPoint>& pts) const {
  std::vector<TMetaPoint> out;
  out.reserve(pts.size());
  for (const TMetaPoint& p : pts) out.push_back(ToDevice(p));
  return out;
}

void TMetaPlayer::Shape(std::vector<TMetaFigure> fill, std::vector<TMetaFigure> stroke) {
  if (inPath_) {
    std::vector<TMetaFigure>& src = fill.empty() ? stroke : fill;
    for (TMetaFigure& f : src) path_.push_back(std::move(f));
    return;
  }
  if (!fill.empty()) Raster.Fill(fill, S.PolyFill == kWinding, S.Brush, S.BkColor, S.BkMode, S.Rop2);
  if (!stroke.empty()) Raster.Stroke(stroke, DevicePen(), S.BkColor, S.BkMode, S.Rop2);
}

void TMetaPlayer::AddToOpenFigure(const TMetaPoint& from, const std::vector<TMetaPoint>& devicePts) {
  if (path_.empty() || path_.back().Closed || path_.back().Points.empty()) {
    path_.push_back(TMetaFigure{{from}, false});
  }
  for (const TMetaPoint& p : devicePts) path_.back().Points.push_back(p);
}

void TMetaPlayer::MoveTo(long double x, long double y) {
  S.Cur = TMetaPoint{x, y};
  if (inPath_) path_.push_back(TMetaFigure{{ToDevice(x, y)}, false});
}

void TMetaPlayer::LineTo(long double x, long double y) { PolylineTo({TMetaPoint{x, y}}); }

void TMetaPlayer::PolylineTo(const std::vector<TMetaPoint>& pts) {
  if (pts.empty()) return;
  std::vector<TMetaPoint> dev = Device(pts);
  const TMetaPoint from = ToDevice(S.Cur);
  S.Cur = pts.back();
  if (inPath_) {
    AddToOpenFigure(from, dev);
    return;
  }
  dev.insert(dev.begin(), from);
  Shape({}, {TMetaFigure{std::move(dev), false}});
}

void TMetaPlayer::Polyline(const std::vector<TMetaPoint>& pts) {
  if (pts.size() < 2) return;
  Shape({}, {TMetaFigure{Device(pts), false}});
}

void TMetaPlayer::PolyPolyline(const std::vector<std::vector<TMetaPoint>>& polys) {
  std::vector<TMetaFigure> figs;
  for (const auto& p : polys)
    if (p.size() >= 2) figs.push_back(TMetaFigure{Device(p), false});
  if (!figs.empty()) Shape({}, std::move(figs));
}

void TMetaPlayer::PolyBezier(const std::vector<TMetaPoint>& pts, bool to) {
  std::vector<TMetaPoint> dev = Device(pts);
  std::vector<TMetaPoint> flat;
  TMetaPoint start;
  size_t i = 0;
  if (to) {
    start = ToDevice(S.Cur);
  } else {
    if (dev.empty()) return;
    start = dev[0];
    i = 1;
  }
  flat.push_back(start);
  for (; i + 3 <= dev.size(); i += 3) Flatten(flat, flat.back(), dev[i], dev[i + 1], dev[i + 2]);
  if (to && i > 0) S.Cur = pts[i - 1];
  if (flat.size() < 2) return;
  if (inPath_ && to) {
    flat.erase(flat.begin());
    AddToOpenFigure(start, flat);
    return;
  }
  Shape({}, {TMetaFigure{std::move(flat), false}});
}

void TMetaPlayer::PolyPolygon(const std::vector<std::vector<TMetaPoint>>& polys) {
  std::vector<TMetaFigure> figs;
  for (const auto& p : polys)
    if (p.size() >= 2) figs.push_back(TMetaFigure{Device(p), true});
  if (figs.empty()) return;
  Shape(figs, figs);
}

void TMetaPlayer::Rectangle(long double l, long double t, long double r, long double b) {
  const TMetaPoint a = ToDevice(l, t), c = ToDevice(r, b);
  const TRect d = MetaRect(a.X, a.Y, c.X, c.Y);
  if (d.Width() == 0 || d.Height() == 0) return;
  TMetaFigure fill{{{(long double)d.Left, (long double)d.Top}, {(long double)d.Right, (long double)d.Top},
                    {(long double)d.Right, (long double)d.Bottom}, {(long double)d.Left, (long double)d.Bottom}},
                   true};
  // The outline runs on the outermost covered pixels.
  const long double r1 = d.Right - 1, b1 = d.Bottom - 1;
  TMetaFigure edge{{{(long double)d.Left, (long double)d.Top}, {r1, (long double)d.Top}, {r1, b1},
                    {(long double)d.Left, b1}},
                   true};
  if (d.Width() == 1 || d.Height() == 1) edge.Points = {{(long double)d.Left, (long double)d.Top}, {r1 + 1, b1 + 1}};
  if (inPath_) {
    Shape({fill}, {});
    return;
  }
  Shape({fill}, {edge});
}

void TMetaPlayer::RoundRect(long double l, long double t, long double r, long double b, long double w, long double h) {
  const TMetaPoint a = ToDevice(l, t), c = ToDevice(r, b);
  const TRect d = MetaRect(a.X, a.Y, c.X, c.Y);
  const TMetaPoint e = ToDevice(w, h), o = ToDevice(0, 0);
  long double rx = std::min<long double>(std::fabs(e.X - o.X) / 2, d.Width() / 2.0L);
  long double ry = std::min<long double>(std::fabs(e.Y - o.Y) / 2, d.Height() / 2.0L);
  if (d.Width() == 0 || d.Height() == 0) return;
  auto figure = [&](long double inset) {
    TMetaFigure f;
    f.Closed = true;
    const long double L = d.Left, T = d.Top, R = d.Right - inset, B = d.Bottom - inset;
    const long double x = std::max<long double>(rx - inset / 2, 0), y = std::max<long double>(ry - inset / 2, 0);
    MetaArcPoints(f.Points, R - x, T + y, x, y, -kPi / 2, kPi / 2);
    MetaArcPoints(f.Points, R - x, B - y, x, y, 0, kPi / 2);
    MetaArcPoints(f.Points, L + x, B - y, x, y, kPi / 2, kPi / 2);
    MetaArcPoints(f.Points, L + x, T + y, x, y, kPi, kPi / 2);
    return f;
  };
  if (inPath_) {
    Shape({figure(0)}, {});
    return;
  }
  Shape({figure(0)}, {figure(1)});
}

void TMetaPlayer::Ellipse(long double l, long double t, long double r, long double b) {
  Arc(3, l, t, r, b, 0, 0, 0, 0);
}

void TMetaPlayer::Arc(int kind, long double l, long double t, long double r, long double b, long double xs,
                      long double ys, long double xe, long double ye) {
  const TMetaPoint a = ToDevice(l, t), c = ToDevice(r, b);
  const TRect d = MetaRect(a.X, a.Y, c.X, c.Y);
  if (d.Width() == 0 || d.Height() == 0) return;
  // Fill on the box, outline one pixel in so that it covers Left..Right-1.
  const long double cx = (d.Left + d.Right) / 2.0L, cy = (d.Top + d.Bottom) / 2.0L;
  const long double cx1 = (d.Left + d.Right - 1) / 2.0L, cy1 = (d.Top + d.Bottom - 1) / 2.0L;
  const long double rx = d.Width() / 2.0L, ry = d.Height() / 2.0L;
  const long double rx1 = (d.Width() - 1) / 2.0L, ry1 = (d.Height() - 1) / 2.0L;
  long double start = 0, sweep = 2 * kPi;
  if (kind != 3) {
    const TMetaPoint ps = ToDevice(xs, ys), pe = ToDevice(xe, ye);
    const long double a0 = std::atan2((ps.Y - cy) / ry, (ps.X - cx) / rx);
    const long double a1 = std::atan2((pe.Y - cy) / ry, (pe.X - cx) / rx);
    // Counter-clockwise in logical space; a flipped axis turns it around.
    const TMetaPoint ux = ToDevice(1, 0), uy = ToDevice(0, 1), u0 = ToDevice(0, 0);
    const bool flipped = ((ux.X - u0.X) < 0) != ((uy.Y - u0.Y) < 0);
    const bool clockwise = S.Clockwise != flipped;
    long double s = clockwise ? a1 - a0 : a0 - a1;
    s = std::fmod(s, 2 * kPi);
    if (s <= 1e-12L) s += 2 * kPi;
    start = a0;
    sweep = clockwise ? s : -s;
  }
  TMetaFigure fill, edge;
  fill.Closed = edge.Closed = kind != 0;
  MetaArcPoints(fill.Points, cx, cy, rx, ry, start, sweep);
  MetaArcPoints(edge.Points, cx1, cy1, rx1, ry1, start, sweep);
  if (kind == 2) {
    fill.Points.push_back(TMetaPoint{cx, cy});
    edge.Points.push_back(TMetaPoint{cx1, cy1});
  }
  if (kind == 0) {
    Shape({}, {edge});
    return;
  }
  if (inPath_) {
    Shape({fill}, {});
    return;
  }
  Shape({fill}, {edge});
}

void TMetaPlayer::SetPixel(long double x, long double y, TColor color) {
  const TMetaPoint p = ToDevice(x, y);
  Raster.Plot(MetaRound(p.X), MetaRound(p.Y), MetaColor(static_cast<uint32_t>(color)), 13);
}

void TMetaPlayer::Text(long double x, long double y, const std::vector<char32_t>& text, const std::vector<int32_t>& dx,
                       uint32_t options, const TMetaPoint* rectTL, const TMetaPoint* rectBR) {
  if (inPath_) return;
  const bool updateCp = (S.TextAlign & 1) != 0;
  if (updateCp) x = S.Cur.X, y = S.Cur.Y;
  const TMetaPoint p = ToDevice(x, y);
  TFontSpec spec;
  spec.Name = S.Font.Face.empty() ? "Arial" : S.Font.Face;
  const long double h = S.Font.Height * ScaleY();
  spec.Height = std::clamp(MetaRound(h), -2000, 2000);
  if (S.Font.Height != 0 && spec.Height == 0) spec.Height = S.Font.Height < 0 ? -1 : 1;
  spec.Bold = S.Font.Weight >= 600;
  spec.Italic = S.Font.Italic;
  TFontEngine& engine = FontEngine();
  TFontMetrics m;
  if (!engine.GetMetrics(spec, m)) return;
  std::vector<int32_t> ddx;
  int64_t width = 0;
  const long double sx = ScaleX();
  long double acc = 0;
  int64_t prev = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i < dx.size()) {
      acc += dx[i] * sx;
      const int64_t now = MetaRound(acc);
      ddx.push_back(static_cast<int32_t>(std::clamp<int64_t>(now - prev, -100000, 100000)));
      prev = now;
      width += ddx.back();
    } else {
      width += engine.GetAdvance(spec, text[i]);
    }
  }
  width = std::clamp<int64_t>(width, -(int64_t{1} << 28), int64_t{1} << 28);
  int64_t left = MetaRound(p.X);
  switch (S.TextAlign & 6) {
    case 2: left -= width; break;
    case 6: left -= width / 2; break;
    default: break;
  }
  int64_t baseline = MetaRound(p.Y);
  switch (S.TextAlign & 24) {
    case 0: baseline += m.Ascent; break;
    case 8: baseline -= m.Descent; break;
    default: break;
  }
  const TPixelRegion saved = Raster.Clip();
  if (rectTL && rectBR) {
    const TMetaPoint a = ToDevice(*rectTL), b = ToDevice(*rectBR);
    const TRect r = MetaRect(a.X, a.Y, b.X, b.Y);
    if (options & 2) {
      TMetaBrush bk;
      bk.Color = S.BkColor;
      TMetaFigure f{{{(long double)r.Left, (long double)r.Top}, {(long double)r.Right, (long double)r.Top},
                     {(long double)r.Right, (long double)r.Bottom}, {(long double)r.Left, (long double)r.Bottom}},
                    true};
      Raster.Fill({f}, false, bk, S.BkColor, kOpaque, 13);
    }
    if (options & 4) Raster.IntersectClip(r);
  }
  if (S.BkMode == kOpaque && !(options & 2)) {
    TMetaBrush bk;
    bk.Color = S.BkColor;
    const long double L = left, R = left + width, T = baseline - m.Ascent, B = baseline + m.Descent;
    Raster.Fill({TMetaFigure{{{L, T}, {R, T}, {R, B}, {L, B}}, true}}, false, bk, S.BkColor, kOpaque, 13);
  }
  Raster.Glyphs(static_cast<int32_t>(std::clamp<int64_t>(left, -(1 << 30), 1 << 30)),
                static_cast<int32_t>(std::clamp<int64_t>(baseline, -(1 << 30), 1 << 30)), text, ddx, spec,
                S.TextColor, S.Font.Underline, S.Font.StrikeOut);
  Raster.SetClip(saved);
  if (updateCp && sx > 0) S.Cur.X += width / sx;
}

void TMetaPlayer::Bitmap(long double x, long double y, long double w, long double h, const TBitmap* bmp, int32_t sx,
                         int32_t sy, int32_t sw, int32_t sh, uint32_t rop) {
  if (inPath_) return;
  const TMetaPoint a = ToDevice(x, y), b = ToDevice(x + w, y + h);
  const int32_t x0 = MetaRound(a.X), y0 = MetaRound(a.Y);
  const int64_t dw = int64_t{MetaRound(b.X)} - x0, dh = int64_t{MetaRound(b.Y)} - y0;
  if (std::llabs(dw) > (1 << 30) || std::llabs(dh) > (1 << 30)) return;
  Raster.Blit(x0, y0, static_cast<int32_t>(dw), static_cast<int32_t>(dh), bmp, sx, sy, sw, sh, rop, S.Brush,
              S.BkColor);
}

void TMetaPlayer::IntersectClip(long double l, long double t, long double r, long double b) {
  const TMetaPoint a = ToDevice(l, t), c = ToDevice(r, b);
  Raster.IntersectClip(MetaRect(a.X, a.Y, c.X, c.Y));
}

void TMetaPlayer::ExcludeClip(long double l, long double t, long double r, long double b) {
  const TMetaPoint a = ToDevice(l, t), c = ToDevice(r, b);
  Raster.ExcludeClip(MetaRect(a.X, a.Y, c.X, c.Y));
}

void TMetaPlayer::ResetClip() { Raster.ResetClip(); }

void TMetaPlayer::BeginPath() {
  path_.clear();
  inPath_ = true;
}

void TMetaPlayer::AbortPath() {
  path_.clear();
  inPath_ = false;
}

void TMetaPlayer::CloseFigure() {
  if (!path_.empty()) path_.back().Closed = true;
}

void TMetaPlayer::PaintPath(int what) {
  if (inPath_) return;
  if (what & 1) {
    std::vector<TMetaFigure> fill = path_;
    for (TMetaFigure& f : fill) f.Closed = true;
    Raster.Fill(fill, S.PolyFill == kWinding, S.Brush, S.BkColor, S.BkMode, S.Rop2);
  }
  if (what & 2) Raster.Stroke(path_, DevicePen(), S.BkColor, S.BkMode, S.Rop2);
  path_.clear();
}
