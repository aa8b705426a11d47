#include "platform/gdi/canvas/scanconvert.h"

#include <algorithm>
#include <cmath>

namespace {
struct TEdge {
  long double X0, Y0, X1, Y1;
  int Dir;
};

// First pixel whose centre lies at or right of x.
long double FirstCentreAtOrAfter(long double x) { return std::ceil(x - 0.5L); }

// Appends [a, b) to the runs, joining it to a run it touches.
void AddRun(std::vector<int32_t>& xs, int32_t a, int32_t b) {
  if (a >= b) return;
  if (!xs.empty() && a <= xs.back()) {
    xs.back() = std::max(xs.back(), b);
    return;
  }
  xs.push_back(a);
  xs.push_back(b);
}
}  // namespace

int32_t ScanRound(long double v) {
  if (!(v == v)) return 0;
  v = std::floor(v + 0.5L);
  if (v > 536870912.0L) return 536870912;
  if (v < -536870912.0L) return -536870912;
  return static_cast<int32_t>(v);
}

void ScanPolygons(const std::vector<TScanFigure>& figures, bool winding, int32_t clipTop, int32_t clipBottom,
                  const TSpanSink& sink, bool roundPoints) {
  std::vector<TEdge> edges;
  // Unrounded points are still held within the range ScanRound keeps.
  auto place = [roundPoints](long double v) -> long double {
    if (roundPoints || !(v == v)) return ScanRound(v);
    return std::clamp<long double>(v, -536870912.0L, 536870912.0L);
  };
  long double top = 1e30L, bottom = -1e30L;
  for (const TScanFigure& f : figures) {
    const size_t n = f.Points.size();
    for (size_t i = 0; i < n; ++i) {
      const TScanPoint& a = f.Points[i];
      const TScanPoint& b = f.Points[(i + 1) % n];
      long double x0 = place(a.X), y0 = place(a.Y), x1 = place(b.X), y1 = place(b.Y);
      if (y0 == y1) continue;
      edges.push_back(y0 < y1 ? TEdge{x0, y0, x1, y1, 1} : TEdge{x1, y1, x0, y0, -1});
      top = std::min(top, std::min(y0, y1));
      bottom = std::max(bottom, std::max(y0, y1));
    }
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.Y0 < b.Y0; });
  const int32_t yEnd = std::min<int32_t>(clipBottom, ScanRound(bottom) + 1);
  std::vector<std::pair<long double, int>> crossings;
  std::vector<int32_t> xs;
  std::vector<const TEdge*> active;
  size_t next = 0;
  int32_t y = std::max<int32_t>(clipTop, ScanRound(top) - 1);
  while (y < yEnd) {
    const long double yc = y + 0.5L;
    while (next < edges.size() && edges[next].Y0 <= yc) active.push_back(&edges[next++]);
    size_t keep = 0;
    for (const TEdge* e : active)
      if (e->Y1 > yc) active[keep++] = e;
    active.resize(keep);
    // The next row where the set of crossing edges changes.
    long double event = next < edges.size() ? edges[next].Y0 : 1e30L;
    bool vertical = true;
    for (const TEdge* e : active) {
      event = std::min(event, e->Y1);
      vertical = vertical && e->X0 == e->X1;
    }
    int32_t rowsEnd = y + 1;
    if (vertical) {
      const long double end = std::ceil(event - 0.5L);
      rowsEnd = end >= yEnd ? yEnd : std::max<int32_t>(y + 1, static_cast<int32_t>(end));
    }
    if (active.empty()) {
      y = rowsEnd;
      continue;
    }
    crossings.clear();
    for (const TEdge* e : active)
      crossings.emplace_back(e->X0 + (yc - e->Y0) * (e->X1 - e->X0) / (e->Y1 - e->Y0), e->Dir);
    std::sort(crossings.begin(), crossings.end());
    xs.clear();
    int count = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      count += winding ? crossings[i].second : 1;
      const bool inside = winding ? count != 0 : (count & 1) != 0;
      if (!inside) continue;
      AddRun(xs, static_cast<int32_t>(FirstCentreAtOrAfter(crossings[i].first)),
             static_cast<int32_t>(FirstCentreAtOrAfter(crossings[i + 1].first)));
    }
    if (!xs.empty() && !sink(y, rowsEnd, xs)) return;
    y = rowsEnd;
  }
}

void ScanRoundRect(const TRect& r, long double rx, long double ry, int32_t clipTop, int32_t clipBottom,
                   const TSpanSink& sink) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  rx = std::clamp<long double>(rx, 0, (int64_t{r.Right} - r.Left) / 2.0L);
  ry = std::clamp<long double>(ry, 0, (int64_t{r.Bottom} - r.Top) / 2.0L);
  if (!(rx > 0) || !(ry > 0)) rx = ry = 0;
  const long double upper = r.Top + ry, lower = r.Bottom - ry;
  std::vector<int32_t> xs;
  int32_t y = std::max(clipTop, r.Top);
  const int32_t yEnd = std::min(clipBottom, r.Bottom);
  while (y < yEnd) {
    const long double yc = y + 0.5L;
    xs.clear();
    int32_t rowsEnd = y + 1;
    if (yc >= upper && yc <= lower) {
      // Straight sides: the same run down to the lower corners.
      rowsEnd = std::min<int32_t>(yEnd, static_cast<int32_t>(std::floor(lower - 0.5L)) + 1);
      rowsEnd = std::max(rowsEnd, y + 1);
      AddRun(xs, r.Left, r.Right);
    } else {
      const long double dy = (yc < upper ? upper - yc : yc - lower) / ry;
      if (dy <= 1) {
        const long double dx = rx * std::sqrt(1 - dy * dy);
        AddRun(xs, static_cast<int32_t>(FirstCentreAtOrAfter(r.Left + rx - dx)),
               static_cast<int32_t>(std::max<long double>(FirstCentreAtOrAfter(r.Right - rx + dx), r.Left)));
      }
    }
    if (!xs.empty() && !sink(y, rowsEnd, xs)) return;
    y = rowsEnd;
  }
}
