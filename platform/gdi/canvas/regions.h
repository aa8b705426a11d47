// Regions: sets of pixels kept as bands of rows, each band a sorted list of
// half-open x-intervals, with the bounding box of all. Bands never touch an
// equal neighbour (equal bands are merged), intervals never touch each other,
// so two equal sets have equal representations. Coordinates are held within
// +-2^27 and a region has at most kMaxRegionBands bands and
// kMaxRegionEdges interval ends; an operation whose result would be larger
// fails instead of growing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gdi/canvas/graphics.h"

// Fill modes of polygon regions.
enum : int { ALTERNATE = 1, WINDING = 2 };
// Combine modes.
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
// What a region operation reports: failure, or the kind of the result.
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

constexpr int32_t kRegionCoordLimit = int32_t{1} << 27;
constexpr size_t kMaxRegionBands = size_t{1} << 16;
constexpr size_t kMaxRegionEdges = size_t{1} << 20;

class TPixelRegion {
 public:
  struct TBand {
    int32_t Top = 0;
    int32_t Bottom = 0;
    std::vector<int32_t> Xs;  // pairs [x0, x1)
    friend bool operator==(const TBand&, const TBand&) = default;
  };

  TPixelRegion() = default;  // the empty region
  // Corners are ordered first; an empty rectangle gives the empty region.
  static TPixelRegion FromRect(const TRect& r);
  // The pixels whose centres lie inside the polygon (ALTERNATE: even-odd,
  // WINDING: non-zero); nothing when over the budget.
  static std::optional<TPixelRegion> FromPolygon(const TPoint* points, size_t count, int fillMode);
  // A rectangle (corners ordered first) whose corners are quarter ellipses
  // `ellipseWidth` by `ellipseHeight` (held to the rectangle's size).
  static std::optional<TPixelRegion> FromRoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ellipseWidth,
                                              int32_t ellipseHeight);
  // The set operation `mode` (RGN_AND ... RGN_COPY, which copies `a`);
  // nothing for another mode or a result over the budget.
  static std::optional<TPixelRegion> Combine(const TPixelRegion& a, const TPixelRegion& b, int mode);

  bool Empty() const { return bands_.empty(); }
  // NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
  int Kind() const;
  // Bounding box; all zero for the empty region.
  const TRect& Box() const { return box_; }
  bool Contains(int32_t x, int32_t y) const;
  // Moves the region; false (and unchanged) when a coordinate would leave
  // the allowed range.
  bool Offset(int32_t dx, int32_t dy);
  const std::vector<TBand>& Bands() const { return bands_; }
  // The rectangles of the region, band by band, left to right.
  std::vector<TRect> Rects() const;
  friend bool operator==(const TPixelRegion& a, const TPixelRegion& b) { return a.bands_ == b.bands_; }

  // Building: bands appended in ascending order below the last one (equal
  // neighbours merge). False when the budget would be exceeded.
  bool AppendBand(int32_t top, int32_t bottom, const std::vector<int32_t>& xs);

 private:
  // Takes the last band, just appended or lengthened, into the box.
  void Grow(const TBand& band);
  std::vector<TBand> bands_;
  TRect box_;
  size_t edges_ = 0;
};

// A coordinate held within the range regions allow.
inline int32_t ClampRegionCoord(int64_t v) {
  return static_cast<int32_t>(v < -kRegionCoordLimit ? -kRegionCoordLimit : v > kRegionCoordLimit ? kRegionCoordLimit : v);
}
