// Distance helpers of the vector objects' hit tests, in bitmap pixels.
#pragma once

#include <cstdint>

#include "platform/gdi/canvas/graphics.h"

struct TIMVItemRecord;

// The smallest distance to the four edges; 0 inside (edges included) when
// Filled.
double RectDistance(int32_t PX, int32_t PY, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool Filled);
// The points the ellipse test walks: Trunc(min(rx, ry) x 2 pi), divided by 8
// for an outline, at least 2, at most kMaxEllipseHitPoints.
int32_t EllipseHitPointCount(int64_t RX, int64_t RY, bool Filled);
// Filled: the smallest (truncated) distance to the radii from the centre to
// the walked points; outline: to the chords between them (the chord that
// would close the walk is not tested). 2147483647 when nothing is tested.
double EllipseDistance(int32_t PX, int32_t PY, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, bool Filled);
// An object under construction covers nothing until its first point.
void StartEmptyBox(TIMVItemRecord& R);
// The box of an angle: centred on the vertex Points[1], reaching as far as
// the larger leg end in each axis.
void AngleBounds(const TPoint* Points, int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2);
