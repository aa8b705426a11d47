// The magic wand: the region of similar colour around a clicked pixel,
// written into a selection mask or traced as an outline polygon along the
// pixel edges, and the selection of every pixel of a similar colour.
// A pixel is similar when each of its red, green and blue values lies
// within `tolerance` of the clicked pixel's (any pixel format).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/canvas/graphics.h"

class TIMBitmap;
class TIMMask;

inline TPoint PointAdd(const TPoint& a, const TPoint& b) { return TPoint{a.X + b.X, a.Y + b.Y}; }
inline TPoint PointSubtract(const TPoint& a, const TPoint& b) { return TPoint{a.X - b.X, a.Y - b.Y}; }

// The outline of the region of similar pixels 4-connected to (x, y), as a
// closed polygon of pixel-corner coordinates: the start and every point
// where the direction changes (consecutive equal points may occur). Holes
// are not traced. With `dilate` the region first grows by one pixel, within
// its own bounding box. Empty when (x, y) lies outside the image. The work
// grid holds sixteen cells per pixel of the region's bounding box; raises
// EOutOfMemory when that cannot be had.
std::vector<TPoint> MagicWandOutline(TIMBitmap& bitmap, int32_t x, int32_t y, bool dilate, int32_t tolerance);
// Sets maskValue into `mask` for every pixel of that region (with `dilate`,
// for its 3 x 3 neighbourhood clipped to the image); the rest of the mask
// keeps what it held. Nothing when (x, y) lies outside the image.
void MagicWandFill(TIMBitmap& bitmap, int32_t x, int32_t y, bool dilate, int32_t tolerance, TIMMask& mask,
                   int32_t maskValue);
// Sets maskValue for every pixel of the image similar to the clicked one,
// connected or not. Nothing when (x, y) lies outside the image.
void MagicWandSelectColor(TIMBitmap& bitmap, int32_t x, int32_t y, int32_t tolerance, TIMMask& mask,
                          int32_t maskValue);
