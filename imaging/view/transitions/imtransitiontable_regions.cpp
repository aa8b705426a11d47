// The members that reveal the new picture through a clipping region:
// curved and circular wipes, bars and crisscross bars, shreds, speckles,
// grids of growing rectangles and triangles, diagonal triangles, sweeps,
// turning shapes, blinds and rectangle bands. Each builds the region of
// what is revealed at Percent, makes it the frame canvas's clip, draws the
// whole new picture through it and removes the clip again, so every pixel
// outside the region keeps what earlier ticks left there.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "imaging/model/core/imarith.h"
#include "imaging/view/transitions/imtransitionregions.h"
#include "imaging/view/transitions/imtransitiontable.h"
#include "imaging/view/transitions/imtransitiontable_members.h"
#include "platform/mathconst.h"

namespace {

TPixelRegion RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t ew, int32_t eh) {
  std::optional<TPixelRegion> region = TPixelRegion::FromRoundRect(l, t, r, b, ew, eh);
  return region ? std::move(*region) : TPixelRegion();
}

TPixelRegion Combine(const TPixelRegion& a, const TPixelRegion& b, int mode) {
  std::optional<TPixelRegion> region = TPixelRegion::Combine(a, b, mode);
  return region ? std::move(*region) : TPixelRegion();
}

TPixelRegion Polygon(const TPoint* points, size_t count) {
  std::optional<TPixelRegion> region = TPixelRegion::FromPolygon(points, count, WINDING);
  return region ? std::move(*region) : TPixelRegion();
}

// The divisions of the grids: half the divisions when there are more than
// one, else the divisions themselves (at least 1).
int32_t GridDivisions(int32_t S) { return S > 1 ? S / 2 : S; }

// Blinds from the near edge: rectangles of `percent` % of the pitch P at
// every P along the axis. Horizontal blinds (rows) when `rows`.
void NearBlinds(TRegionUnion& u, const TProgressExtents& e, int32_t percent, int32_t P, bool rows) {
  P = std::max(P, 1);
  const int32_t size = percent * P / 100;
  if (rows) {
    for (int32_t top = 0; top < e.H; top += P) u.Add(0, top, e.W, top + size);
  } else {
    for (int32_t left = 0; left < e.W; left += P) u.Add(left, 0, left + size, e.H);
  }
}

// Blinds from the far edge (right or bottom), moving back towards 0.
void FarBlinds(TRegionUnion& u, const TProgressExtents& e, int32_t percent, int32_t P, bool rows) {
  P = std::max(P, 1);
  const int32_t size = percent * P / 100;
  if (rows) {
    for (int32_t bottom = e.H; bottom >= 0; bottom -= P) u.Add(0, bottom - size, e.W, bottom);
  } else {
    for (int32_t right = e.W; right >= 0; right -= P) u.Add(right - size, 0, right, e.H);
  }
}

// Bands of `percent` % of the pitch centred in each pitch: rows when `rows`.
void CentredBands(TRegionUnion& u, const TProgressExtents& e, int32_t percent, int32_t P, bool rows) {
  P = std::max(P, 1);
  const int32_t D = percent * P / 200;
  if (rows) {
    for (int32_t top = P / 2 - D; top < e.H; top += P) u.Add(0, top, e.W, top + 2 * D);
  } else {
    for (int32_t left = P / 2 - D; left < e.W; left += P) u.Add(left, 0, left + 2 * D, e.H);
  }
}

TPixelRegion Bars(const TProgressExtents& e, int32_t xDist, int32_t yDist, int32_t snap, int hKind, int vKind) {
  return BarsRegion(xDist, yDist, e.W, e.H, snap, hKind, vKind);
}

TPixelRegion Shreds(const TProgressExtents& e, int32_t xDist, int32_t yDist, int hKind, int vKind,
                    const TEffectRandom& random) {
  return ShredRegion(xDist, yDist, e.W, e.H, hKind, vKind, random);
}

TPixelRegion Speckles(const TProgressExtents& e, int hKind, int vKind, const TEffectRandom& random) {
  return SpeckleRegion(e.XP, e.YP, e.W, e.H, hKind, vKind, random);
}

TPixelRegion Triangles(std::initializer_list<TPoint> corners) {
  TRegionUnion u;
  const TPoint* p = corners.begin();
  for (size_t i = 0; i + 3 <= corners.size(); i += 3)
    u.Add(TriangleRegion(p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y, p[i + 2].X, p[i + 2].Y));
  return u.Build();
}
}  // namespace

TPixelRegion EffectRegion(int Number, const TRect& Area, int32_t Scale, int32_t Percent,
                          const TEffectRandom& Random) {
  const TProgressExtents e = ProgressExtents(Area, Scale, Percent);
  const int32_t percent = std::clamp(Percent, 0, 100);
  const int32_t W = e.W, H = e.H, XP = e.XP, YP = e.YP;
  // The grids, blinds and bands divide by the number of divisions, which a
  // frame under 45 pixels does not have: it counts as one.
  const int32_t S = std::max(e.S, 1);
  const int32_t CX = W / 2, CY = H / 2;
  switch (Number) {
    case 77: return RoundRect(-2 * W, -5, 2 * XP, H + 5, 2 * W, 2 * W);
    case 78: return RoundRect(W - 2 * XP, -5, 3 * W, H + 5, 2 * W, 2 * W);
    case 79: return RoundRect(-5, -2 * H, W + 5, 2 * YP, 2 * H, 2 * H);
    case 80: return RoundRect(-5, H - 2 * YP, W + 5, 3 * H, 2 * H, 2 * H);
    case 81: return Bars(e, 2 * XP, 0, e.S, 2, 0);
    case 82: return Bars(e, 2 * XP, 0, e.S, 1, 0);
    case 83: return Bars(e, 0, 2 * YP, e.S, 0, 2);
    case 84: return Bars(e, 0, 2 * YP, e.S, 0, 1);
    case 85: return Bars(e, 2 * XP, 0, e.S, 4, 0);
    case 86: return Bars(e, 2 * XP, 0, e.S, 5, 0);
    case 87: return Bars(e, 0, 2 * YP, e.S, 0, 4);
    case 88: return Bars(e, 0, 2 * YP, e.S, 0, 5);
    case 89: return Bars(e, XP, 0, 0, 3, 0);
    case 90: return Bars(e, 0, YP, 0, 0, 3);
    case 91: return Shreds(e, XP, 0, 2, 0, Random);
    case 92: return Shreds(e, XP, 0, 1, 0, Random);
    case 93: return Shreds(e, 0, YP, 0, 2, Random);
    case 94: return Shreds(e, 0, YP, 0, 1, Random);
    case 95: return Shreds(e, XP, YP, 2, 2, Random);
    case 96: return Shreds(e, XP, YP, 1, 2, Random);
    case 97: return Shreds(e, XP, YP, 2, 1, Random);
    case 98: return Shreds(e, XP, YP, 1, 1, Random);
    case 99: return Shreds(e, XP, YP, 2, 3, Random);
    case 100: return Shreds(e, XP, YP, 1, 3, Random);
    case 101: return Shreds(e, XP, YP, 3, 2, Random);
    case 102: return Shreds(e, XP, YP, 3, 1, Random);
    case 103: return Shreds(e, XP, YP, 4, 4, Random);
    case 104: return Shreds(e, XP, YP, 3, 3, Random);
    case 105: return Shreds(e, 0, YP, 0, 4, Random);
    case 106: return Shreds(e, XP, 0, 4, 0, Random);
    case 107: return Shreds(e, 0, YP, 0, 3, Random);
    case 108: return Shreds(e, XP, 0, 3, 0, Random);
    case 109: {
      // Rectangles centred on the grid points grow until they meet.
      const int32_t xp = XP / S, yp = YP / S;
      const int32_t D = GridDivisions(S);
      const int32_t CW = W / D, CH = H / D;
      TRegionUnion u;
      for (int32_t c = D; c >= 0; --c)
        for (int32_t d = D; d >= 0; --d) u.Add(d * CW - xp, c * CH - yp, d * CW + xp, c * CH + yp);
      return u.Build();
    }
    case 110: {
      // Right-angled triangles up and to the left of the grid points.
      const int32_t D = GridDivisions(S);
      const int32_t xp = XP / D, yp = YP / D, CW = W / D, CH = H / D;
      TRegionUnion u;
      for (int32_t c = D; c >= 0; --c)
        for (int32_t d = D; d >= 0; --d) {
          const int32_t x = d * CW, y = c * CH;
          u.Add(TriangleRegion(x - xp, y - yp, x + xp, y - yp, x - xp, y + yp));
        }
      return u.Build();
    }
    case 111: return RoundRect(-2 * W, -2 * H, 2 * XP, 2 * YP, 2 * W, 2 * H);
    case 112: return RoundRect(W - 2 * XP, -2 * H, 3 * W, 2 * YP, 2 * W, 2 * H);
    case 113: return RoundRect(-2 * W, H - 2 * YP, 2 * XP, 3 * H, 2 * W, 2 * H);
    // This corner's ellipse is 2H wide, not 2W, unlike its three siblings.
    case 114: return RoundRect(W - 2 * XP, H - 2 * YP, 3 * W, 3 * H, 2 * H, 2 * H);
    case 115: return RoundRect(W / 2 - XP, H / 2 - YP, W / 2 + XP, H / 2 + YP, XP * 9 / 5, YP * 9 / 5);
    case 116:
      // Everything outside a shrinking shape with elliptic corners.
      return Combine(TPixelRegion::FromRect(Area),
                     RoundRect(XP - W / 2, YP - H / 2, 3 * W / 2 - XP, 3 * H / 2 - YP, (W - XP) * 9 / 5,
                               (H - YP) * 9 / 5),
                     RGN_XOR);
    case 117: return Bars(e, 2 * XP, 2 * YP, e.S, 2, 2);
    case 118: return Bars(e, 2 * XP, 2 * YP, e.S, 1, 2);
    case 119: return Bars(e, 2 * XP, 2 * YP, e.S, 2, 1);
    case 120: return Bars(e, 2 * XP, 2 * YP, e.S, 1, 1);
    case 121: return Bars(e, 2 * XP, 2 * YP, e.S, 4, 4);
    case 122: return Bars(e, 2 * XP, 2 * YP, e.S, 5, 4);
    case 123: return Bars(e, 2 * XP, 2 * YP, e.S, 4, 5);
    case 124: return Bars(e, 2 * XP, 2 * YP, e.S, 5, 5);
    case 125: return Bars(e, XP, YP, e.S, 3, 2);
    case 126: return Bars(e, XP, YP, e.S, 3, 1);
    case 127: return Bars(e, XP, YP, e.S, 2, 3);
    case 128: return Bars(e, XP, YP, 0, 3, 3);
    case 129: return Bars(e, XP, YP, e.S, 1, 3);
    case 130: return Combine(Bars(e, 2 * XP, 2 * YP, e.S, 1, 1), Bars(e, 2 * XP, 2 * YP, e.S, 2, 2), RGN_AND);
    case 131: return TriangleRegion(0, 0, 2 * XP, 0, 0, 2 * YP);
    case 132: return TriangleRegion(W, 0, W - 2 * XP, 0, W, 2 * YP);
    case 133: return TriangleRegion(0, H, 2 * XP, H, 0, H - 2 * YP);
    case 134: return TriangleRegion(W, H, W - 2 * XP, H, W, H - 2 * YP);
    case 135: return Triangles({{W, 0}, {0, 0}, {W, YP}, {W, H}, {0, H}, {0, H - YP}});
    case 136: return Triangles({{0, H}, {0, 0}, {XP, H}, {W, H}, {W, 0}, {W - XP, 0}});
    case 137:
    case 138: {
      // A fan of Percent rim points turning from straight up; none at 0.
      const int32_t R = CeilToInt(std::sqrt(static_cast<long double>(CX) * CX + static_cast<long double>(CY) * CY));
      const long double turn = percent * kPi / 50;
      return FanRegion(CX, CY, R, -kPi / 2, (Number == 137 ? turn : -turn) - kPi / 2, percent);
    }
    case 139:
      return Triangles({{CX, CY}, {0, H}, {0, H - YP}, {0, 0}, {XP, 0}, {CX, CY},
                        {W - XP, H}, {CX, CY}, {W, H}, {CX, CY}, {W, 0}, {W, YP}});
    case 140: {
      const int32_t hx = XP / 2, hy = YP / 2;
      TPoint points[4] = {{CX - hx, CY - hy}, {CX + hx, CY - hy}, {CX + hx, CY + hy}, {CX - hx, CY + hy}};
      TurnPoints(points, 3, CX, CY, percent * kPi / 50);
      return Polygon(points, 4);
    }
    case 141: {
      TPoint points[8] = {{CX - 2 * XP, CY},          {CX - XP / 2, CY - YP / 2}, {CX, CY - 2 * YP},
                          {CX + XP / 2, CY - YP / 2}, {CX + 2 * XP, CY},          {CX + XP / 2, CY + YP / 2},
                          {CX, CY + 2 * YP},          {CX - XP / 2, CY + YP / 2}};
      TurnPoints(points, 7, CX, CY, percent * kPi / 50);
      return Polygon(points, 8);
    }
    case 142: return Speckles(e, 2, 0, Random);
    case 143: return Speckles(e, 1, 0, Random);
    case 144: return Speckles(e, 0, 2, Random);
    case 145: return Speckles(e, 0, 1, Random);
    default: break;
  }
  // Blinds and bands; a pitch of 0 would never advance and counts as 1.
  TRegionUnion u;
  switch (Number) {
    case 154: NearBlinds(u, e, percent, H / S, true); break;
    case 155: NearBlinds(u, e, percent, W / S, false); break;
    // Uneven blinds: the pitch grows with the progress, so there are many
    // thin blinds early and few wide ones late.
    case 156: NearBlinds(u, e, percent, XP, false); break;
    case 157: FarBlinds(u, e, percent, XP, false); break;
    case 158: NearBlinds(u, e, percent, YP, true); break;
    case 159: FarBlinds(u, e, percent, YP, true); break;
    case 160:
      CentredBands(u, e, percent, H / S, true);
      NearBlinds(u, e, percent, XP, false);
      break;
    case 161:
      CentredBands(u, e, percent, H / S, true);
      FarBlinds(u, e, percent, XP, false);
      break;
    case 162:
      CentredBands(u, e, percent, W / S, false);
      NearBlinds(u, e, percent, YP, true);
      break;
    case 163:
      CentredBands(u, e, percent, W / S, false);
      FarBlinds(u, e, percent, YP, true);
      break;
    default: return TPixelRegion();
  }
  return u.Build();
}

void PaintRegionMember(int Number, TCanvas& Canvas, const TBitmap& ToImage, const TRect& Area, int32_t Scale,
                       int32_t Percent, const TEffectRandom& Random) {
  if (!FrameFitsEffects(Area)) return;
  const TPixelRegion region = EffectRegion(Number, Area, Scale, Percent, Random);
  Canvas.SetClipRegion(&region);
  if (!region.Empty()) Canvas.Draw(0, 0, ToImage);
  Canvas.SetClipRegion(nullptr);
}
