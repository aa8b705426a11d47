#include "platform/gdi/canvas/regions.h"

#include <algorithm>

#include "platform/gdi/canvas/scanconvert.h"

namespace {
// Runs of the result of `mode` on two sorted interval lists.
void CombineRuns(const std::vector<int32_t>* a, const std::vector<int32_t>* b, int mode, std::vector<int32_t>& out) {
  out.clear();
  static const std::vector<int32_t> kNone;
  const std::vector<int32_t>& A = a ? *a : kNone;
  const std::vector<int32_t>& B = b ? *b : kNone;
  size_t i = 0, j = 0;
  bool inA = false, inB = false, inside = false;
  while (i < A.size() || j < B.size()) {
    int32_t x;
    if (j >= B.size() || (i < A.size() && A[i] <= B[j])) x = A[i];
    else x = B[j];
    while (i < A.size() && A[i] == x) inA = !inA, ++i;
    while (j < B.size() && B[j] == x) inB = !inB, ++j;
    bool now;
    switch (mode) {
      case RGN_AND: now = inA && inB; break;
      case RGN_OR: now = inA || inB; break;
      case RGN_XOR: now = inA != inB; break;
      default: now = inA && !inB; break;  // RGN_DIFF
    }
    if (now != inside) {
      out.push_back(x);
      inside = now;
    }
  }
}

const std::vector<int32_t>* BandAt(const std::vector<TPixelRegion::TBand>& bands, size_t& k, int32_t y) {
  while (k < bands.size() && bands[k].Bottom <= y) ++k;
  if (k < bands.size() && bands[k].Top <= y) return &bands[k].Xs;
  return nullptr;
}
}  // namespace

TPixelRegion TPixelRegion::FromRect(const TRect& r) {
  TPixelRegion region;
  int32_t l = ClampRegionCoord(r.Left), t = ClampRegionCoord(r.Top);
  int32_t rr = ClampRegionCoord(r.Right), b = ClampRegionCoord(r.Bottom);
  if (l > rr) std::swap(l, rr);
  if (t > b) std::swap(t, b);
  region.AppendBand(t, b, {l, rr});
  return region;
}

std::optional<TPixelRegion> TPixelRegion::FromPolygon(const TPoint* points, size_t count, int fillMode) {
  TPixelRegion region;
  if (count < 3 || points == nullptr) return region;
  if (fillMode != ALTERNATE && fillMode != WINDING) return std::nullopt;
  TScanFigure figure;
  figure.Closed = true;
  figure.Points.reserve(count);
  for (size_t i = 0; i < count; ++i)
    figure.Points.push_back(TScanPoint{static_cast<long double>(ClampRegionCoord(points[i].X)),
                                       static_cast<long double>(ClampRegionCoord(points[i].Y))});
  bool ok = true;
  ScanPolygons({figure}, fillMode == WINDING, -kRegionCoordLimit, kRegionCoordLimit,
               [&](int32_t top, int32_t bottom, const std::vector<int32_t>& xs) {
                 ok = region.AppendBand(top, bottom, xs);
                 return ok;
               });
  if (!ok) return std::nullopt;
  return region;
}

std::optional<TPixelRegion> TPixelRegion::FromRoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ellipseWidth,
                                              int32_t ellipseHeight) {
  TRect r = Rect(ClampRegionCoord(x1), ClampRegionCoord(y1), ClampRegionCoord(x2), ClampRegionCoord(y2));
  if (r.Left > r.Right) std::swap(r.Left, r.Right);
  if (r.Top > r.Bottom) std::swap(r.Top, r.Bottom);
  TPixelRegion region;
  bool ok = true;
  const long double rx = std::abs(static_cast<long double>(ellipseWidth)) / 2;
  const long double ry = std::abs(static_cast<long double>(ellipseHeight)) / 2;
  ScanRoundRect(r, rx, ry, r.Top, r.Bottom, [&](int32_t top, int32_t bottom, const std::vector<int32_t>& xs) {
    ok = region.AppendBand(top, bottom, xs);
    return ok;
  });
  if (!ok) return std::nullopt;
  return region;
}

std::optional<TPixelRegion> TPixelRegion::Combine(const TPixelRegion& a, const TPixelRegion& b, int mode) {
  if (mode == RGN_COPY) return a;
  if (mode < RGN_AND || mode > RGN_DIFF) return std::nullopt;
  // Every row boundary of either region, then one band per stretch between.
  std::vector<int32_t> ys;
  ys.reserve(2 * (a.bands_.size() + b.bands_.size()));
  for (const TPixelRegion* r : {&a, &b})
    for (const TBand& band : r->bands_) {
      ys.push_back(band.Top);
      ys.push_back(band.Bottom);
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  TPixelRegion out;
  std::vector<int32_t> xs;
  size_t ka = 0, kb = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const std::vector<int32_t>* xa = BandAt(a.bands_, ka, ys[i]);
    const std::vector<int32_t>* xb = BandAt(b.bands_, kb, ys[i]);
    if (!xa && !xb) continue;
    CombineRuns(xa, xb, mode, xs);
    if (!out.AppendBand(ys[i], ys[i + 1], xs)) return std::nullopt;
  }
  return out;
}

int TPixelRegion::Kind() const {
  if (bands_.empty()) return NULLREGION;
  return bands_.size() == 1 && bands_[0].Xs.size() == 2 ? SIMPLEREGION : COMPLEXREGION;
}

bool TPixelRegion::Contains(int32_t x, int32_t y) const {
  if (x < box_.Left || x >= box_.Right || y < box_.Top || y >= box_.Bottom) return false;
  auto band = std::upper_bound(bands_.begin(), bands_.end(), y,
                               [](int32_t v, const TBand& b) { return v < b.Bottom; });
  if (band == bands_.end() || band->Top > y) return false;
  // Odd count of interval ends at or left of x: inside.
  const auto at = std::upper_bound(band->Xs.begin(), band->Xs.end(), x);
  return ((at - band->Xs.begin()) & 1) != 0;
}

bool TPixelRegion::Offset(int32_t dx, int32_t dy) {
  if (bands_.empty()) return true;
  auto fits = [](int64_t v) { return v >= -kRegionCoordLimit && v <= kRegionCoordLimit; };
  if (!fits(int64_t{box_.Left} + dx) || !fits(int64_t{box_.Right} + dx) || !fits(int64_t{box_.Top} + dy) ||
      !fits(int64_t{box_.Bottom} + dy))
    return false;
  for (TBand& band : bands_) {
    band.Top += dy;
    band.Bottom += dy;
    for (int32_t& x : band.Xs) x += dx;
  }
  box_ = Rect(box_.Left + dx, box_.Top + dy, box_.Right + dx, box_.Bottom + dy);
  return true;
}

std::vector<TRect> TPixelRegion::Rects() const {
  std::vector<TRect> rects;
  for (const TBand& band : bands_)
    for (size_t i = 0; i + 1 < band.Xs.size(); i += 2)
      rects.push_back(Rect(band.Xs[i], band.Top, band.Xs[i + 1], band.Bottom));
  return rects;
}

bool TPixelRegion::AppendBand(int32_t top, int32_t bottom, const std::vector<int32_t>& xs) {
  if (top >= bottom || xs.empty()) return true;
  if (!bands_.empty() && bands_.back().Bottom == top && bands_.back().Xs == xs) {
    bands_.back().Bottom = bottom;
  } else {
    if (bands_.size() >= kMaxRegionBands || edges_ + xs.size() > kMaxRegionEdges) return false;
    bands_.push_back(TBand{top, bottom, xs});
    edges_ += xs.size();
  }
  Grow(bands_.back());
  return true;
}

void TPixelRegion::Grow(const TBand& band) {
  if (bands_.size() == 1) {
    box_ = Rect(band.Xs.front(), band.Top, band.Xs.back(), band.Bottom);
    return;
  }
  box_.Left = std::min(box_.Left, band.Xs.front());
  box_.Right = std::max(box_.Right, band.Xs.back());
  box_.Bottom = band.Bottom;
}
