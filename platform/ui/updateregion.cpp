#include "platform/ui/updateregion.h"

#include <algorithm>

void TUpdateRegion::Add(const TRect& rect, const TRect& bounds) {
  const TRect r{std::max(rect.Left, bounds.Left), std::max(rect.Top, bounds.Top), std::min(rect.Right, bounds.Right),
                std::min(rect.Bottom, bounds.Bottom)};
  if (r.Left >= r.Right || r.Top >= r.Bottom) return;
  // A window's area stays far inside the region budget (two bands per
  // rectangle at most); should a union ever fail, paint the whole box.
  std::optional<TPixelRegion> sum = TPixelRegion::Combine(region_, TPixelRegion::FromRect(r), RGN_OR);
  if (sum) {
    region_ = std::move(*sum);
    return;
  }
  const TRect box = region_.Box();
  region_ = TPixelRegion::FromRect(TRect{std::min(box.Left, r.Left), std::min(box.Top, r.Top),
                                    std::max(box.Right, r.Right), std::max(box.Bottom, r.Bottom)});
}

void TUpdateRegion::ClipTo(const TRect& bounds) {
  // Cutting never grows a region, so the intersection stays in the budget.
  std::optional<TPixelRegion> cut = TPixelRegion::Combine(region_, TPixelRegion::FromRect(bounds), RGN_AND);
  region_ = cut ? std::move(*cut) : TPixelRegion();
}
