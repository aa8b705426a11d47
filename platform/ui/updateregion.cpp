#include "platform/ui/updateregion.h"

#include <algorithm>

namespace {
bool Inside(const TRect& inner, const TRect& outer) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}
}  // namespace

void TUpdateRegion::Add(const TRect& rect, const TRect& bounds) {
  TRect r{std::max(rect.Left, bounds.Left), std::max(rect.Top, bounds.Top), std::min(rect.Right, bounds.Right),
          std::min(rect.Bottom, bounds.Bottom)};
  if (r.Left >= r.Right || r.Top >= r.Bottom) return;
  for (const TRect& have : rects_)
    if (Inside(r, have)) return;
  rects_.erase(std::remove_if(rects_.begin(), rects_.end(), [&](const TRect& have) { return Inside(have, r); }),
               rects_.end());
  rects_.push_back(r);
}

TRect TUpdateRegion::Box() const {
  if (rects_.empty()) return TRect{};
  TRect box = rects_.front();
  for (const TRect& r : rects_) {
    box.Left = std::min(box.Left, r.Left);
    box.Top = std::min(box.Top, r.Top);
    box.Right = std::max(box.Right, r.Right);
    box.Bottom = std::max(box.Bottom, r.Bottom);
  }
  return box;
}

bool TUpdateRegion::Contains(int32_t x, int32_t y) const {
  for (const TRect& r : rects_)
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return true;
  return false;
}
