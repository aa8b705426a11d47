// Plane geometry on integer points for hit tests, angles and arcs: distances
// to points, lines, segments and polylines, direction and vertex angles, the
// orientation test of three points, rectangle growth and fit-to-box scaling.
// Squared distances are formed in 64-bit integers (so far-apart points never
// wrap), square roots and angles in floating point.
#pragma once

#include <cstdint>

#include "platform/gdi/canvas/graphics.h"

// The distance that means "far away": returned when a distance cannot be
// computed or the points lie too far apart to matter.
inline constexpr double kFarDistance = 1000000.0;

double PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Distance from P to the infinite line through A and B. A = B has no line;
// the distance to A is returned then.
double PointToLineDistance(int32_t px, int32_t py, int32_t ax, int32_t ay, int32_t bx, int32_t by);
// Distance from P to the segment AB. Beyond an end the distance to that end,
// but kFarDistance when P lies more than 45000 pixels from it on either axis.
double PointToSegmentDistance(int32_t px, int32_t py, int32_t ax, int32_t ay, int32_t bx, int32_t by);
// Smallest distance from P to the open polyline of `count` vertices, each
// mapped to (Round((x - originX) x scaleX) + offsetX, Round((y - originY) x
// scaleY) + offsetY), halves to even. kFarDistance for fewer than two vertices.
double PointToPolylineDistance(int32_t px, int32_t py, const TPoint* points, int32_t count, int32_t originX,
                               int32_t originY, int32_t offsetX, int32_t offsetY, double scaleX, double scaleY);
// Grows `rect` (Left/Top/Right/Bottom all inclusive here) to hold (x, y).
TRect& ExtendRectToPoint(TRect& rect, int32_t x, int32_t y);

// The angle of (x, y), -pi..pi.
long double ArcTan2(long double y, long double x);
// Arc cosine 0..pi; callers keep x within -1..1.
long double ArcCosine(long double x);
// Angle between the vectors P1P2 and P2P3, 0..pi; 0 when either is null or
// rounding pushes the cosine past 1.
double SegmentAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
// Direction of P1 to P2 counter-clockwise from the positive x axis with y
// growing downwards, 0 up to 2 pi; 0 for a null vector.
double LineAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// 1 for a left turn P1 -> P2 -> P3 in screen terms (cross product > 0), -1
// for the other way. Collinear points: -1 when P1 lies between P2 and P3, 1
// when P3 lies beyond P2, else 0.
int32_t TurnDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
// The angle at P2 of the triangle P1 P2 P3, 0 up to 2 pi (2 pi minus the
// inner angle when TurnDirection is -1). Null sides count as length 1; a
// cosine pushed past +-1 by rounding is clamped.
double VertexAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);

// Scales (width, height) up or down to fit the box keeping the aspect ratio:
// f = min(maxHeight / height, maxWidth / width), each side Trunc(side x f)
// and at least 1. Nothing when width or height is 0.
void ScaleToFit(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight, int32_t& newWidth,
                int32_t& newHeight);
