// The one scan converter behind filled figures and regions: it turns
// polygons (even-odd or non-zero rule) and round rectangles into runs of
// pixels, a pixel belonging to the figure when its centre lies inside. A
// pixel whose centre lies exactly on a left or top edge is in, on a right or
// bottom edge out, so that figures sharing an edge never share a pixel.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gdi/canvas/graphics.h"

struct TScanPoint {
  long double X = 0;
  long double Y = 0;
};

// One figure of device points; closed figures join the last point to the first
// (for filling every figure counts as closed).
struct TScanFigure {
  std::vector<TScanPoint> Points;
  bool Closed = false;
};

// Receives the rows top..bottom-1 that share the pixel runs `xs`: pairs
// [x0, x1) ascending, disjoint and not touching, none empty. Rows without
// pixels are not reported. Returning false stops the scan.
using TSpanSink = std::function<bool(int32_t top, int32_t bottom, const std::vector<int32_t>& xs)>;

// Whole pixel nearest to v (halves up), held within +-2^29 so that a width,
// or the sum of two such values, fits an int32; 0 for NaN.
int32_t ScanRound(long double v);

// Scans the figures within rows clipTop..clipBottom-1; points are rounded
// to whole pixels first unless `roundPoints` is false (wide pens keep their
// outlines centred on pixel centres). Rows run together as one report only while every
// edge crossing them is vertical, so a tall rectangle costs one report.
void ScanPolygons(const std::vector<TScanFigure>& figures, bool winding, int32_t clipTop, int32_t clipBottom,
                  const TSpanSink& sink, bool roundPoints = true);

// A rectangle [r.Left, r.Right) x [r.Top, r.Bottom) whose corners are
// quarter ellipses of radii rx, ry (each at most half the side).
void ScanRoundRect(const TRect& r, long double rx, long double ry, int32_t clipTop, int32_t clipBottom,
                   const TSpanSink& sink);
