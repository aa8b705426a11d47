// Coverage masks of filled and stroked outlines: how much of each pixel of a
// box a shape covers (0..255), for the drawing calls that blend a colour by
// coverage. Outlines are polylines in the box's pixel-edge space (pixel
// (x, y) of the box spans [x, x+1) x [y, y+1)), already held to a few pixels
// around the box, so that the rasteriser's fixed-point range is never left.
#pragma once

#include <cstdint>
#include <vector>

struct TCoveragePoint {
  double X = 0;
  double Y = 0;
};

// One connected run of points; a closed figure joins its last point to its
// first. DashOffset is where in the dash pattern the run starts (pixels).
struct TCoverageFigure {
  std::vector<TCoveragePoint> Points;
  bool Closed = false;
  double DashOffset = 0;
};

struct TCoverageStroke {
  double Width = 1;
  // On and off lengths in pixels, empty for a solid line. Caps are flat and
  // joins mitred (limit 10 half-widths), as the drawing calls want.
  std::vector<double> Dashes;
};

// The mask of one box: Width x Height bytes, Stride apart. Valid until the
// next rasterisation (the bytes live in one reused scratch buffer).
struct TCoverageMask {
  const uint8_t* Bits = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Stride = 0;
};

// Fill (even-odd when `evenOdd`, else non-zero) or stroke of the figures over
// a `width` x `height` box; `antialias` false samples each pixel's centre
// only. False when the box cannot be had (empty or the scratch buffer fails).
bool RasteriseFill(const std::vector<TCoverageFigure>& figures, bool evenOdd, bool antialias, int32_t width,
                   int32_t height, TCoverageMask& out);
bool RasteriseStroke(const std::vector<TCoverageFigure>& figures, const TCoverageStroke& stroke, bool antialias,
                     int32_t width, int32_t height, TCoverageMask& out);
// Whether this build has a rasteriser at all (built without cairo it has not,
// and the drawing calls that need one are not offered).
bool CoverageAvailable();
