// The part of a window that waits to be painted: a region (bands of
// half-open x-intervals) with its bounding box, added to rectangle by
// rectangle. Kept behind this small type so that the painting code does not
// care how the area is stored.
#pragma once

#include <vector>

#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/regions.h"

class TUpdateRegion {
 public:
  bool Empty() const { return region_.Empty(); }
  // Adds the rectangle (clipped to `bounds`); empty rectangles add nothing.
  void Add(const TRect& rect, const TRect& bounds);
  void Clear() { region_ = TPixelRegion(); }
  // Keeps only what lies inside `bounds` (after the client area shrank).
  void ClipTo(const TRect& bounds);
  TRect Box() const { return region_.Box(); }
  bool Contains(int32_t x, int32_t y) const { return region_.Contains(x, y); }
  // The rectangles of the area, band by band, left to right.
  std::vector<TRect> Rects() const { return region_.Rects(); }
  const TPixelRegion& Region() const { return region_; }

 private:
  TPixelRegion region_;
};
