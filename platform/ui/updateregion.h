// The part of a window that waits to be painted: a union of rectangles with
// its bounding box. Kept behind this small type so that the painting code
// does not care how the area is stored.
#pragma once

#include <vector>

#include "platform/gdi/graphics.h"

class TUpdateRegion {
 public:
  bool Empty() const { return rects_.empty(); }
  // Adds the rectangle (clipped to `bounds`); empty rectangles add nothing.
  void Add(const TRect& rect, const TRect& bounds);
  void Clear() { rects_.clear(); }
  TRect Box() const;
  bool Contains(int32_t x, int32_t y) const;
  const std::vector<TRect>& Rects() const { return rects_; }

 private:
  std::vector<TRect> rects_;
};
