// Region handles: the system's region calls over TPixelRegion (regions.h). A
// call given a freed or foreign handle fails (0, RGN_ERROR or false); a
// region over the size budget is not made (handle 0, or RGN_ERROR with the
// destination unchanged).
#pragma once

#include <memory>

#include "platform/handles.h"
#include "platform/gdi/canvas/regions.h"

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
HRGN CreateRectRgnIndirect(const TRect& rect);
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode);
HRGN CreateRoundRectRgn(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ellipseWidth, int32_t ellipseHeight);
// dest := src1 <mode> src2 (src2 unused for RGN_COPY); the kind of the result.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN region, int32_t dx, int32_t dy);
bool PtInRegion(HRGN region, int32_t x, int32_t y);
// The bounding box into `box`; the region's kind.
int GetRgnBox(HRGN region, TRect* box);
bool EqualRgn(HRGN a, HRGN b);

// The region behind a handle (null for anything else), for code that works
// on regions directly.
std::shared_ptr<TPixelRegion> RegionOfHandle(HRGN region);
// Frees a region handle; false when it is none. DeleteObject calls it.
bool DeleteRegionHandle(HRGN region);
