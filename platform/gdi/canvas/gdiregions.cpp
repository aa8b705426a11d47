#include "platform/gdi/canvas/gdiregions.h"

#include <vector>

namespace {
THandleTable<TPixelRegion>& Regions() {
  static THandleTable<TPixelRegion> table(THandleKind::Region);
  return table;
}

HRGN Make(std::optional<TPixelRegion> region) {
  if (!region) return 0;
  return Regions().Add(std::make_shared<TPixelRegion>(std::move(*region)));
}
}  // namespace

std::shared_ptr<TPixelRegion> RegionOfHandle(HRGN region) { return Regions().Get(region); }
bool DeleteRegionHandle(HRGN region) { return Regions().Remove(region); }

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Make(TPixelRegion::FromRect(Rect(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const TRect& rect) { return Make(TPixelRegion::FromRect(rect)); }

HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode) {
  if (count < 0 || (count > 0 && points == nullptr)) return 0;
  return Make(TPixelRegion::FromPolygon(points, static_cast<size_t>(count), fillMode));
}

HRGN CreateRoundRectRgn(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ellipseWidth, int32_t ellipseHeight) {
  return Make(TPixelRegion::FromRoundRect(x1, y1, x2, y2, ellipseWidth, ellipseHeight));
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  const std::shared_ptr<TPixelRegion> d = RegionOfHandle(dest), a = RegionOfHandle(src1);
  if (!d || !a) return RGN_ERROR;
  std::shared_ptr<TPixelRegion> b = mode == RGN_COPY ? a : RegionOfHandle(src2);
  if (!b) return RGN_ERROR;
  std::optional<TPixelRegion> result = TPixelRegion::Combine(*a, *b, mode);
  if (!result) return RGN_ERROR;
  *d = std::move(*result);
  return d->Kind();
}

int OffsetRgn(HRGN region, int32_t dx, int32_t dy) {
  const std::shared_ptr<TPixelRegion> r = RegionOfHandle(region);
  if (!r || !r->Offset(dx, dy)) return RGN_ERROR;
  return r->Kind();
}

bool PtInRegion(HRGN region, int32_t x, int32_t y) {
  const std::shared_ptr<TPixelRegion> r = RegionOfHandle(region);
  return r && r->Contains(x, y);
}

int GetRgnBox(HRGN region, TRect* box) {
  const std::shared_ptr<TPixelRegion> r = RegionOfHandle(region);
  if (!r || box == nullptr) return RGN_ERROR;
  *box = r->Box();
  return r->Kind();
}

bool EqualRgn(HRGN a, HRGN b) {
  const std::shared_ptr<TPixelRegion> x = RegionOfHandle(a), y = RegionOfHandle(b);
  return x && y && *x == *y;
}
