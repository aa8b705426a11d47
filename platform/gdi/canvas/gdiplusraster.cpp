#include "platform/gdi/canvas/gdiplusraster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/graphics.h"

namespace {

// Miter joins reach at most this many half-widths from their vertex.
constexpr double kMiterReach = 10.0;
// Points of one curve at most, which bounds the memory a curve takes
// (128 KB); up to a radius of about 34,000 pixels the 1/100 pixel holds,
// beyond that the chords stray r x 3e-7 pixels (0.3 at a million).
constexpr int kMaxCurvePoints = 1 << 13;

struct TBox {
  double L, T, R, B;
};

bool Inside(const TCoveragePoint& p, const TBox& e) { return p.X >= e.L && p.X <= e.R && p.Y >= e.T && p.Y <= e.B; }

// Clips a closed polygon to the box (Sutherland-Hodgman): inside the box the
// fill is unchanged, whatever the fill rule.
std::vector<TCoveragePoint> ClipPolygon(const std::vector<TCoveragePoint>& in, const TBox& e) {
  std::vector<TCoveragePoint> poly = in, next;
  for (int side = 0; side < 4 && !poly.empty(); ++side) {
    auto inside = [&](const TCoveragePoint& p) {
      switch (side) {
        case 0: return p.X >= e.L;
        case 1: return p.X <= e.R;
        case 2: return p.Y >= e.T;
        default: return p.Y <= e.B;
      }
    };
    auto cross = [&](const TCoveragePoint& a, const TCoveragePoint& b) {
      double t = 0;
      switch (side) {
        case 0: t = (e.L - a.X) / (b.X - a.X); break;
        case 1: t = (e.R - a.X) / (b.X - a.X); break;
        case 2: t = (e.T - a.Y) / (b.Y - a.Y); break;
        default: t = (e.B - a.Y) / (b.Y - a.Y); break;
      }
      return TCoveragePoint{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
    };
    next.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
      const TCoveragePoint& a = poly[i];
      const TCoveragePoint& b = poly[(i + 1) % poly.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) next.push_back(a);
      if (ia != ib) next.push_back(cross(a, b));
    }
    poly.swap(next);
  }
  return poly;
}

// The part of segment a-b inside the box as parameters [t0, t1]
// (Liang-Barsky); false when none of it is.
bool ClipSegment(const TCoveragePoint& a, const TCoveragePoint& b, const TBox& e, double& t0, double& t1) {
  t0 = 0;
  t1 = 1;
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.X - e.L, e.R - a.X, a.Y - e.T, e.B - a.Y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
  }
  return t0 <= t1;
}

// Splits a stroked figure into the runs that lie within the box; each run
// starts where the dash pattern has got to there. A figure wholly inside
// stays one (closed) figure, so its joins are kept.
void ClipStrokeFigure(const TCoverageFigure& f, const TBox& e, std::vector<TCoverageFigure>& out) {
  if (std::all_of(f.Points.begin(), f.Points.end(), [&](const TCoveragePoint& p) { return Inside(p, e); })) {
    out.push_back(f);
    return;
  }
  const size_t n = f.Points.size();
  const size_t segments = f.Closed ? n : n - 1;
  double travelled = f.DashOffset;
  TCoverageFigure run;
  bool open = false;
  for (size_t i = 0; i < segments; ++i) {
    const TCoveragePoint& a = f.Points[i];
    const TCoveragePoint& b = f.Points[(i + 1) % n];
    const double len = std::hypot(b.X - a.X, b.Y - a.Y);
    double t0, t1;
    if (ClipSegment(a, b, e, t0, t1)) {
      const TCoveragePoint p0{a.X + (b.X - a.X) * t0, a.Y + (b.Y - a.Y) * t0};
      const TCoveragePoint p1{a.X + (b.X - a.X) * t1, a.Y + (b.Y - a.Y) * t1};
      if (!open || t0 > 0) {
        if (open) out.push_back(std::move(run));
        run = TCoverageFigure{{p0}, false, travelled + len * t0};
        open = true;
      }
      run.Points.push_back(p1);
      if (t1 < 1) {
        out.push_back(std::move(run));
        open = false;
      }
    } else if (open) {
      out.push_back(std::move(run));
      open = false;
    }
    travelled += len;
  }
  if (open) out.push_back(std::move(run));
}

struct TTarget {
  TCanvas* Canvas = nullptr;
  int BytesPerPixel = 0;
};

bool TargetOf(HDC dc, TTarget& t) {
  t.Canvas = CanvasOfHandle(dc);
  if (!t.Canvas) return false;
  const int bits = PixelFormatStorageBits(t.Canvas->Bitmap().PixelFormat());
  if (bits != 24 && bits != 32) return false;
  t.BytesPerPixel = bits / 8;
  return true;
}

// The pixel box the figures can reach, `margin` pixels around their points,
// within the clip box; false when that is empty.
bool DrawBox(const TTarget& t, const std::vector<TCoverageFigure>& figures, double shift, double margin, TRect& box) {
  double l = INFINITY, tp = INFINITY, r = -INFINITY, b = -INFINITY;
  for (const TCoverageFigure& f : figures)
    for (const TCoveragePoint& p : f.Points) {
      l = std::min(l, p.X + shift);
      r = std::max(r, p.X + shift);
      tp = std::min(tp, p.Y + shift);
      b = std::max(b, p.Y + shift);
    }
  if (!(l <= r && tp <= b)) return false;
  const TRect clip = t.Canvas->ClipRect();
  // Coordinates are held to +-2^24 and margins to a few times 2^16, so
  // these fit an int32 before they are cut to the clip.
  box.Left = std::max(clip.Left, static_cast<int32_t>(std::floor(l - margin)));
  box.Top = std::max(clip.Top, static_cast<int32_t>(std::floor(tp - margin)));
  box.Right = std::min(clip.Right, static_cast<int32_t>(std::ceil(r + margin)) + 1);
  box.Bottom = std::min(clip.Bottom, static_cast<int32_t>(std::ceil(b + margin)) + 1);
  return box.Left < box.Right && box.Top < box.Bottom;
}

// dst + (src - dst) * weight / 65025, rounded to nearest (weight is
// coverage x alpha, at most 255^2).
uint8_t Mix(uint8_t dst, uint8_t src, int32_t weight) {
  const int32_t d = (static_cast<int32_t>(src) - dst) * weight;
  const int32_t step = d >= 0 ? (d + 32512) / 65025 : -((-d + 32512) / 65025);
  return static_cast<uint8_t>(dst + step);
}

void Blend(const TTarget& t, const TRect& box, const TCoverageMask& mask, const TGpPaint& paint) {
  std::vector<TRect> pieces;
  t.Canvas->VisibleRects(box, pieces);
  TBitmap& bitmap = t.Canvas->Bitmap();
  for (const TRect& piece : pieces)
    for (int32_t y = piece.Top; y < piece.Bottom; ++y) {
      uint8_t* row = bitmap.ScanLine(y);
      const uint8_t* cov = mask.Bits + static_cast<ptrdiff_t>(y - box.Top) * mask.Stride;
      for (int32_t x = piece.Left; x < piece.Right; ++x) {
        const int32_t c = cov[x - box.Left];
        if (c == 0) continue;
        const ARGB color = paint.Hatch < 0 || HatchPixelOn(paint.Hatch, x, y) ? paint.Fore : paint.Back;
        const int32_t weight = c * static_cast<int32_t>(color >> 24);
        if (weight == 0) continue;
        uint8_t* px = row + static_cast<ptrdiff_t>(x) * t.BytesPerPixel;
        if (weight == 255 * 255) {  // wholly covered and opaque
          px[0] = static_cast<uint8_t>(color);
          px[1] = static_cast<uint8_t>(color >> 8);
          px[2] = static_cast<uint8_t>(color >> 16);
          continue;
        }
        px[0] = Mix(px[0], static_cast<uint8_t>(color), weight);
        px[1] = Mix(px[1], static_cast<uint8_t>(color >> 8), weight);
        px[2] = Mix(px[2], static_cast<uint8_t>(color >> 16), weight);
      }
    }
}

// Moves the figures into the box's own pixel space, clipped to the box
// grown by `margin`.
std::vector<TCoverageFigure> ToBox(const std::vector<TCoverageFigure>& figures, const TRect& box, double shift,
                                   double margin, bool stroke) {
  const TBox e{-margin, -margin, box.Width() + margin, box.Height() + margin};
  std::vector<TCoverageFigure> out;
  for (const TCoverageFigure& f : figures) {
    if (f.Points.empty()) continue;
    TCoverageFigure moved = f;
    for (TCoveragePoint& p : moved.Points) {
      p.X += shift - box.Left;
      p.Y += shift - box.Top;
    }
    if (stroke) {
      ClipStrokeFigure(moved, e, out);
    } else {
      moved.Points = ClipPolygon(moved.Points, e);
      moved.Closed = true;
      if (!moved.Points.empty()) out.push_back(std::move(moved));
    }
  }
  return out;
}

}  // namespace

void AppendEllipseArc(std::vector<TCoveragePoint>& points, double x, double y, double w, double h, double start,
                      double sweep) {
  const double rx = std::fabs(w) / 2, ry = std::fabs(h) / 2;
  const double cx = x + w / 2, cy = y + h / 2;
  const double pi = std::numbers::pi;
  // The parameter of the ellipse point whose ray from the centre has the
  // angle a, so that an angle names a direction, not a parameter.
  auto param = [&](double a) { return std::atan2(rx * std::sin(a), ry * std::cos(a)); };
  const bool whole = std::fabs(sweep) >= 360;
  const double a0 = start * pi / 180;
  double t0 = param(a0), t1;
  if (whole) {
    t1 = t0 + (sweep < 0 ? -2 * pi : 2 * pi);
  } else {
    t1 = param(a0 + sweep * pi / 180);
    // Unwrap so the parameter runs the sweep's way, less than a turn.
    if (sweep > 0) {
      while (t1 < t0) t1 += 2 * pi;
    } else if (sweep < 0) {
      while (t1 > t0) t1 -= 2 * pi;
    } else {
      t1 = t0;
    }
  }
  const double r = std::max(rx, ry);
  // Fine enough that the mitred corners of the chords stay within a few
  // thousandths of a pixel of the true outline.
  const double tol = 0.01;
  const double step = r > tol ? 2 * std::acos(1 - tol / r) : pi / 4;
  const int n = static_cast<int>(std::clamp(std::ceil(std::fabs(t1 - t0) / step), 1.0, double{kMaxCurvePoints}));
  for (int i = 0; i <= n; ++i) {
    const double t = t0 + (t1 - t0) * i / n;
    points.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
  }
}

GpStatus FillFigures(HDC dc, bool antialias, const std::vector<TCoverageFigure>& figures, bool evenOdd,
                     const TGpPaint& paint) {
  TTarget t;
  if (!TargetOf(dc, t)) return InvalidParameter;
  TRect box;
  if (!DrawBox(t, figures, 0, 1, box)) return Ok;
  const auto inBox = ToBox(figures, box, 0, 2, false);
  if (inBox.empty()) return Ok;
  TCoverageMask mask;
  if (!RasteriseFill(inBox, evenOdd, antialias, box.Width(), box.Height(), mask)) return OutOfMemory;
  Blend(t, box, mask, paint);
  return Ok;
}

GpStatus StrokeFigures(HDC dc, bool antialias, const std::vector<TCoverageFigure>& figures, double width,
                       const std::vector<double>& dashUnits, const TGpPaint& paint) {
  TTarget t;
  if (!TargetOf(dc, t)) return InvalidParameter;
  const double w = width > 0 ? width : 1;
  const double margin = w * kMiterReach / 2 + 2;
  TRect box;
  if (!DrawBox(t, figures, 0.5, margin, box)) return Ok;
  const auto inBox = ToBox(figures, box, 0.5, margin, true);
  if (inBox.empty()) return Ok;
  TCoverageStroke stroke;
  stroke.Width = w;
  const double unit = std::max(w, 1.0);
  for (double d : dashUnits) stroke.Dashes.push_back(d * unit);
  TCoverageMask mask;
  if (!RasteriseStroke(inBox, stroke, antialias, box.Width(), box.Height(), mask)) return OutOfMemory;
  Blend(t, box, mask, paint);
  return Ok;
}
