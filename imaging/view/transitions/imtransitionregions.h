// The region builders of the region-clipped transition effects: bars,
// ragged shreds, speckled edges, triangles, fans and turned polygons, and
// a union of many rectangles made in one sweep. Regions are pixel sets
// (regions.h); rectangles are (left, top, right, bottom) with their corners
// ordered first, as the system's region calls take them, so a reversed
// rectangle covers the same pixels as the ordered one.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/view/transitions/imtransitiontable.h"
#include "platform/gdi/canvas/regions.h"

// The union of many rectangles and regions, made at once: uniting them one
// by one would rebuild the growing region for every piece.
class TRegionUnion {
 public:
  void Add(const TRect& r);
  void Add(int32_t left, int32_t top, int32_t right, int32_t bottom) { Add(Rect(left, top, right, bottom)); }
  void Add(const TPixelRegion& region);
  // The union; over the region budget, the bands that fitted.
  TPixelRegion Build() const;

 private:
  std::vector<TRect> rects_;
};

// Direction kinds of the builders, for the horizontal (HKind) and the
// vertical (VKind) bands; 0 makes no bands in that direction.
//   bars:     1 from the right (rows) or bottom (columns), 2 from the left
//             or top, 3 alternate bands from both edges, 4 first half from
//             the left or top then the rest from the right or bottom, 5 the
//             other way round;
//   shreds:   1 and 2 as bars, 3 out from the centre line, 4 (any other)
//             in from both edges to the centre line;
//   speckles: 1 as bars, any other as 2.
// A frame of W x H beyond 2^24 pixels a side, or empty, makes no bands.

// Interleaved 5-pixel bars. Rows: with XDist <= W the bands starting at
// 0, 10, 20, ... advance by XDist (taken as W once W < XDist + Snap);
// with XDist > W those bands are full and the ones between them advance
// by XDist - W. Columns alike with YDist, H and VKind.
TPixelRegion BarsRegion(int32_t XDist, int32_t YDist, int32_t W, int32_t H, int32_t Snap, int HKind, int VKind);
// 5-pixel bands (overlapping the next by H mod 5 rows, or W mod 5 columns)
// whose ends are moved by the difference of two draws of W div 7 (H div 7)
// until the distance reaches the side; exact from there on.
TPixelRegion ShredRegion(int32_t XDist, int32_t YDist, int32_t W, int32_t H, int HKind, int VKind,
                         const TEffectRandom& Random);
// A solid part XDist (YDist) deep plus square speckles of size F in a zone
// of a tenth of the side ahead of its edge; a speckle i steps ahead is
// added with probability 2/i (1 for i <= 2) in the nearer three quarters of
// the zone and 1/i beyond. Rows (columns) step by F div 2. Solid once the
// distance reaches the side.
TPixelRegion SpeckleRegion(int32_t XDist, int32_t YDist, int32_t W, int32_t H, int HKind, int VKind,
                           const TEffectRandom& Random);
// The triangle's pixels (centres inside, non-zero winding).
TPixelRegion TriangleRegion(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3);
// A fan: the centre and Count rim points at StartAngle + i x step, i = 0 ..
// Count-1, step = (EndAngle - StartAngle) / Count, each coordinate rounded
// half to even, as one polygon; so it covers (Count - 1) / Count of the
// angle. Radians with y pointing down: growing angles turn clockwise on
// the screen, -pi/2 points straight up. Empty for Count <= 0.
TPixelRegion FanRegion(int32_t CX, int32_t CY, int32_t Radius, long double StartAngle, long double EndAngle,
                       int32_t Count);
// Turns Points[0..HighIndex] by Angle about (CX, CY); each new offset from
// the centre is rounded half to even.
void TurnPoints(TPoint* Points, int HighIndex, int32_t CX, int32_t CY, long double Angle);
void SineCosine(long double Angle, long double& Sine, long double& Cosine);

// The region member `Number` (77..145, 154..163) reveals at Percent; empty
// for other numbers.
TPixelRegion EffectRegion(int Number, const TRect& Area, int32_t Scale, int32_t Percent,
                          const TEffectRandom& Random);
