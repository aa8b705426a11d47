// The region builders of the region-clipped transition effects.
#include "imaging/view/transitions/imtransitionregions.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "imaging/view/transitions/imtransitiontable_members.h"
#include "platform/sysutils.h"

namespace {
// The band builders step through every row or column of the frame and
// work in 32 bits with up to twice a side plus a distance: frames past the
// effects' limit make nothing, and distances are held to four times it
// (further is as good as infinite for a region held within +-2^27).
bool FrameFits(int32_t w, int32_t h) { return w > 0 && h > 0 && w <= kMaxEffectSide && h <= kMaxEffectSide; }
int32_t HeldDistance(int32_t d) { return std::clamp(d, -4 * kMaxEffectSide, 4 * kMaxEffectSide); }

// One draw of the random source: 0 .. n-1, 0 when n <= 0 or no source.
int32_t Draw(const TEffectRandom& random, int32_t n) {
  if (n <= 0 || !random) return 0;
  const int32_t v = random(n);
  return v < 0 ? 0 : v >= n ? n - 1 : v;
}

// r() - r(), the left draw first.
int32_t Jitter(const TEffectRandom& random, int32_t j) {
  const int32_t a = Draw(random, j);
  const int32_t b = Draw(random, j);
  return a - b;
}
}  // namespace

void TRegionUnion::Add(const TRect& r) {
  int32_t l = ClampRegionCoord(r.Left), t = ClampRegionCoord(r.Top);
  int32_t rr = ClampRegionCoord(r.Right), b = ClampRegionCoord(r.Bottom);
  if (l > rr) std::swap(l, rr);
  if (t > b) std::swap(t, b);
  if (l == rr || t == b) return;
  rects_.push_back(Rect(l, t, rr, b));
}

void TRegionUnion::Add(const TPixelRegion& region) {
  for (const TPixelRegion::TBand& band : region.Bands())
    for (size_t i = 0; i + 1 < band.Xs.size(); i += 2) Add(Rect(band.Xs[i], band.Top, band.Xs[i + 1], band.Bottom));
}

TPixelRegion TRegionUnion::Build() const {
  TPixelRegion region;
  if (rects_.empty()) return region;
  std::vector<TRect> byTop = rects_;
  std::sort(byTop.begin(), byTop.end(), [](const TRect& a, const TRect& b) { return a.Top < b.Top; });
  std::vector<int32_t> ys;
  ys.reserve(2 * byTop.size());
  for (const TRect& r : byTop) {
    ys.push_back(r.Top);
    ys.push_back(r.Bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  // A sweep down the row boundaries: the rectangles that cover the stretch
  // between two boundaries are active, their runs merged into one band.
  std::vector<TRect> active;
  std::vector<std::pair<int32_t, int32_t>> runs;
  std::vector<int32_t> xs;
  size_t next = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const int32_t y0 = ys[k], y1 = ys[k + 1];
    std::erase_if(active, [y0](const TRect& r) { return r.Bottom <= y0; });
    while (next < byTop.size() && byTop[next].Top <= y0) active.push_back(byTop[next++]);
    if (active.empty()) continue;
    runs.clear();
    for (const TRect& r : active) runs.emplace_back(r.Left, r.Right);
    std::sort(runs.begin(), runs.end());
    xs.clear();
    for (const auto& [l, r] : runs) {
      if (!xs.empty() && l <= xs.back()) xs.back() = std::max(xs.back(), r);
      else xs.insert(xs.end(), {l, r});
    }
    if (!region.AppendBand(y0, y1, xs)) break;
  }
  return region;
}

TPixelRegion BarsRegion(int32_t XDist, int32_t YDist, int32_t W, int32_t H, int32_t Snap, int HKind, int VKind) {
  TRegionUnion u;
  if (!FrameFits(W, H)) return u.Build();
  XDist = HeldDistance(XDist), YDist = HeldDistance(YDist), Snap = HeldDistance(Snap);
  if (HKind != 0) {
    if (XDist > W) {
      // The bands at 0, 10, ... are full; those between them advance.
      for (int32_t i = 5; i < H + 5; i += 10) {
        u.Add(0, i - 5, W, i);
        if (HKind == 1 || HKind == 4) u.Add(2 * W - XDist, i, W, i + 5);
        else if (HKind == 2 || HKind == 5) u.Add(0, i, XDist - W, i + 5);
      }
    } else {
      // Close enough to the far edge, the bands complete at once.
      if (W < XDist + Snap) XDist = W;
      for (int32_t i = 0; i < H + 5; i += 10) {
        if (HKind == 1 || HKind == 5) u.Add(W - XDist, i, W, i + 5);
        else if (HKind == 2 || HKind == 4) u.Add(0, i, XDist, i + 5);
        else if (HKind == 3) {
          u.Add(0, i + 5, XDist, i + 10);
          u.Add(W - XDist, i, W, i + 5);
        }
      }
    }
  }
  if (VKind != 0) {
    if (YDist > H) {
      for (int32_t j = 5; j < W + 5; j += 10) {
        u.Add(j - 5, 0, j, H);
        if (VKind == 1 || VKind == 4) u.Add(j, 2 * H - YDist, j + 5, H);
        else if (VKind == 2 || VKind == 5) u.Add(j, 0, j + 5, YDist - H);
      }
    } else {
      if (H < YDist + Snap) YDist = H;
      for (int32_t j = 0; j < W + 5; j += 10) {
        if (VKind == 1 || VKind == 5) u.Add(j, H - YDist, j + 5, H);
        else if (VKind == 2 || VKind == 4) u.Add(j, 0, j + 5, YDist);
        else if (VKind == 3) {
          u.Add(j + 5, 0, j + 10, YDist);
          u.Add(j, H - YDist, j + 5, H);
        }
      }
    }
  }
  return u.Build();
}

TPixelRegion ShredRegion(int32_t XDist, int32_t YDist, int32_t W, int32_t H, int HKind, int VKind,
                         const TEffectRandom& Random) {
  TRegionUnion u;
  if (!FrameFits(W, H)) return u.Build();
  XDist = HeldDistance(XDist), YDist = HeldDistance(YDist);
  if (HKind != 0) {
    const int32_t J = XDist < W ? W / 7 : 0;
    for (int32_t y = 0; y < H; y += 5) {
      const int32_t yb = y + 5 + H % 5;
      switch (HKind) {
        case 1: u.Add(W - XDist + Jitter(Random, J), y, W, yb); break;
        case 2: u.Add(0, y, XDist + Jitter(Random, J), yb); break;
        case 3: {
          const int32_t left = (W - XDist + Jitter(Random, J)) / 2;
          u.Add(left, y, W / 2, yb);
          const int32_t right = (W + XDist + Jitter(Random, J)) / 2;
          u.Add(W / 2, y, right, yb);
          break;
        }
        default: {
          const int32_t fromRight = W - (XDist + Jitter(Random, J)) / 2;
          u.Add(fromRight, y, W, yb);
          const int32_t fromLeft = (XDist + Jitter(Random, J)) / 2;
          u.Add(0, y, fromLeft, yb);
          break;
        }
      }
    }
  }
  if (VKind != 0) {
    const int32_t J = YDist < H ? H / 7 : 0;
    for (int32_t x = 0; x < W; x += 5) {
      const int32_t xb = x + 5 + W % 5;
      switch (VKind) {
        case 1: u.Add(x, H - YDist + Jitter(Random, J), xb, H); break;
        case 2: u.Add(x, 0, xb, YDist + Jitter(Random, J)); break;
        case 3: {
          const int32_t top = (H - YDist + Jitter(Random, J)) / 2;
          u.Add(x, top, xb, H / 2);
          const int32_t bottom = (H + YDist + Jitter(Random, J)) / 2;
          u.Add(x, H / 2, xb, bottom);
          break;
        }
        default: {
          const int32_t fromBottom = H - (YDist + Jitter(Random, J)) / 2;
          u.Add(x, fromBottom, xb, H);
          const int32_t fromTop = (YDist + Jitter(Random, J)) / 2;
          u.Add(x, 0, xb, fromTop);
          break;
        }
      }
    }
  }
  return u.Build();
}

namespace {
// The speckled zone ahead of an edge of a side N long at distance Dist.
struct TSpeckleZone {
  int32_t F = 2;      // speckle size
  int32_t Count = 0;  // speckle places ahead of the edge
  int32_t T = 0;      // places in the nearer three quarters
};

TSpeckleZone SpeckleZone(int32_t dist, int32_t n) {
  TSpeckleZone z;
  const int32_t e = dist < n ? n / 10 : 0;  // depth of the zone
  z.F = std::max(e / 20, 2);
  z.Count = e / z.F;
  z.T = (3 * e / z.F) / 4;
  return z;
}

// Whether the speckle i places ahead of the edge is added: k <= 1 of a draw
// 0..i-1 in the nearer part of the zone, k = 0 beyond.
bool SpeckleAt(const TEffectRandom& random, int32_t i, int32_t t) {
  const int32_t k = Draw(random, i);
  return i <= t ? k <= 1 : k == 0;
}
}  // namespace

TPixelRegion SpeckleRegion(int32_t XDist, int32_t YDist, int32_t W, int32_t H, int HKind, int VKind,
                           const TEffectRandom& Random) {
  TRegionUnion u;
  if (!FrameFits(W, H)) return u.Build();
  XDist = HeldDistance(XDist), YDist = HeldDistance(YDist);
  if (HKind != 0) {
    const TSpeckleZone z = SpeckleZone(XDist, W);
    const int32_t F = z.F;
    for (int32_t y = 0; y < H; y += F / 2) {
      if (HKind == 1) {
        u.Add(W - XDist, y, W, y + F);
        for (int32_t i = z.Count; i >= 1; --i)
          if (SpeckleAt(Random, i, z.T)) u.Add(W - XDist - F * i, y, W - XDist - F * i + F, y + F);
      } else {
        u.Add(0, y, XDist, y + F);
        for (int32_t i = z.Count; i >= 1; --i)
          if (SpeckleAt(Random, i, z.T)) u.Add(XDist + F * i - F, y, XDist + F * i, y + F);
      }
    }
  }
  if (VKind != 0) {
    const TSpeckleZone z = SpeckleZone(YDist, H);
    const int32_t F = z.F;
    for (int32_t x = 0; x < W; x += F / 2) {
      if (VKind == 1) {
        u.Add(x, H - YDist, x + F, H);
        for (int32_t i = z.Count; i >= 1; --i)
          if (SpeckleAt(Random, i, z.T)) u.Add(x, H - YDist - F * i, x + F, H - YDist - F * i + F);
      } else {
        u.Add(x, 0, x + F, YDist);
        for (int32_t i = z.Count; i >= 1; --i)
          if (SpeckleAt(Random, i, z.T)) u.Add(x, YDist + F * i - F, x + F, YDist + F * i);
      }
    }
  }
  return u.Build();
}

TPixelRegion TriangleRegion(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3) {
  const TPoint points[3] = {{X1, Y1}, {X2, Y2}, {X3, Y3}};
  std::optional<TPixelRegion> region = TPixelRegion::FromPolygon(points, 3, WINDING);
  return region ? std::move(*region) : TPixelRegion();
}

TPixelRegion FanRegion(int32_t CX, int32_t CY, int32_t Radius, long double StartAngle, long double EndAngle,
                       int32_t Count) {
  if (Count <= 0) return TPixelRegion();
  std::vector<TPoint> points(static_cast<size_t>(Count) + 1);
  points[0] = TPoint{CX, CY};
  const long double step = (EndAngle - StartAngle) / Count;
  for (int32_t i = 1; i <= Count; ++i) {
    long double s = 0, c = 0;
    SineCosine(StartAngle + (i - 1) * step, s, c);
    points[static_cast<size_t>(i)] = TPoint{ClampRegionCoord(RoundClamp32(CX + Radius * c)),
                                            ClampRegionCoord(RoundClamp32(CY + Radius * s))};
  }
  std::optional<TPixelRegion> region = TPixelRegion::FromPolygon(points.data(), points.size(), WINDING);
  return region ? std::move(*region) : TPixelRegion();
}

void TurnPoints(TPoint* Points, int HighIndex, int32_t CX, int32_t CY, long double Angle) {
  long double s = 0, c = 0;
  SineCosine(Angle, s, c);
  for (int i = 0; i <= HighIndex; ++i) {
    const long double dx = static_cast<long double>(Points[i].X) - CX;
    const long double dy = static_cast<long double>(Points[i].Y) - CY;
    Points[i].X = ClampRegionCoord(int64_t{CX} + RoundClamp32(dx * c - dy * s));
    Points[i].Y = ClampRegionCoord(int64_t{CY} + RoundClamp32(dx * s + dy * c));
  }
}

void SineCosine(long double Angle, long double& Sine, long double& Cosine) {
  Sine = std::sin(Angle);
  Cosine = std::cos(Angle);
}
