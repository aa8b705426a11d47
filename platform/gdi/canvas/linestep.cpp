#include "platform/gdi/canvas/linestep.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/canvas/pixelrules.h"
#include "platform/mathconst.h"

TLineStepper::TLineStepper(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    : x0_(x0), y0_(y0), dx_(int64_t{x1} - x0), dy_(int64_t{y1} - y0) {
  steps_ = std::max(std::llabs(dx_), std::llabs(dy_));
}

bool TLineStepper::StepsInside(const TRect& box, int64_t& first, int64_t& last) const {
  first = last = 0;
  if (steps_ == 0) return false;
  // Liang-Barsky on the box widened by a pixel: the parameter range of the
  // segment there, widened by a step on each side.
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
  const long double L = box.Left - 1.0L, T = box.Top - 1.0L, R = box.Right + 1.0L, B = box.Bottom + 1.0L;
  if (!(clip(-dx_, x0_ - L) && clip(dx_, R - x0_) && clip(-dy_, y0_ - T) && clip(dy_, B - y0_))) return false;
  first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(t0 * steps_)) - 1);
  last = std::min<int64_t>(steps_, static_cast<int64_t>(std::ceil(t1 * steps_)) + 1);
  return first < last;
}

TDashes::TDashes(std::span<const int> lengths) : lengths_(lengths) {
  for (int d : lengths_) total_ += d;
}

TDashes TDashes::ForStyle(int style) {
  switch (style) {
    case psDash: return TDashes(kDashPattern);
    case psDot: return TDashes(kDotPattern);
    case psDashDot: return TDashes(kDashDotPattern);
    case psDashDotDot: return TDashes(kDashDotDotPattern);
    default: return TDashes();
  }
}

bool TDashes::On(int64_t i) const {
  if (total_ == 0) return true;
  int64_t pos = (phase_ + i % total_) % total_;
  size_t k = 0;
  while (pos >= lengths_[k]) pos -= lengths_[k++];
  return (k % 2) == 0;
}

bool LineDDA(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::function<void(int32_t, int32_t)>& proc) {
  if (!proc) return false;
  const TLineStepper line(x1, y1, x2, y2);
  for (int64_t i = 0; i < line.Steps(); ++i) proc(static_cast<int32_t>(line.X(i)), static_cast<int32_t>(line.Y(i)));
  return true;
}

void ScanArcPoints(std::vector<TScanPoint>& out, long double cx, long double cy, long double rx, long double ry,
                   long double start, long double sweep) {
  const long double span = std::fabs(sweep) * std::max(std::fabs(rx), std::fabs(ry));
  const int n = static_cast<int>(std::min<long double>(std::max<long double>(span / 2, 8), 720));
  for (int i = 0; i <= n; ++i) {
    const long double a = start + sweep * i / n;
    out.push_back(TScanPoint{cx + rx * std::cos(a), cy + ry * std::sin(a)});
  }
}

bool WidePenFigures(const std::vector<TScanFigure>& figures, long double width, const TRect& box, size_t maxPoints,
                    std::vector<TScanFigure>& out) {
  const long double r = width / 2.0L;
  size_t points = 0;
  auto reaches = [&](long double x0, long double y0, long double x1, long double y1) {
    return std::max(x0, x1) + r + 1 >= box.Left && std::min(x0, x1) - r - 1 <= box.Right &&
           std::max(y0, y1) + r + 1 >= box.Top && std::min(y0, y1) - r - 1 <= box.Bottom;
  };
  auto add = [&](TScanFigure&& figure) {
    points += figure.Points.size();
    out.push_back(std::move(figure));
    return points < maxPoints;
  };
  for (const TScanFigure& f : figures) {
    const size_t n = f.Points.size();
    if (n == 0) continue;
    const size_t segs = f.Closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
      const TScanPoint& a = f.Points[i];
      const TScanPoint& b = f.Points[(i + 1) % n];
      const long double dx = b.X - a.X, dy = b.Y - a.Y, len = std::sqrt(dx * dx + dy * dy);
      if (!(len > 0) || !reaches(a.X, a.Y, b.X, b.Y)) continue;
      const long double nx = -dy / len * r, ny = dx / len * r;
      TScanFigure band;
      band.Closed = true;
      // The same turning sense as the discs (clockwise on screen), so that
      // the non-zero rule unites bands and discs instead of cutting holes
      // where they overlap.
      band.Points = {{a.X - nx, a.Y - ny}, {b.X - nx, b.Y - ny}, {b.X + nx, b.Y + ny}, {a.X + nx, a.Y + ny}};
      if (!add(std::move(band))) return false;
    }
    for (size_t i = 0; i < n; ++i) {
      const TScanPoint& p = f.Points[i];
      if (!reaches(p.X, p.Y, p.X, p.Y)) continue;
      TScanFigure disc;
      disc.Closed = true;
      ScanArcPoints(disc.Points, p.X, p.Y, r, r, 0, 2 * kPi);
      if (!add(std::move(disc))) return false;
    }
  }
  return true;
}
