// Shapes of the emulated flat drawing interface turned into pixels: outlines
// (polylines in the callers' coordinates) are held to the target's clip box,
// rasterised to coverage and blended into a 24- or 32-bit bitmap.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/canvas/coverage.h"
#include "platform/gdi/canvas/gdiplusflat.h"

// Foreground colour, and for a hatch (0..5) the background colour where the
// pattern has no line.
struct TGpPaint {
  ARGB Fore = 0;
  ARGB Back = 0;
  int32_t Hatch = -1;
};

// The points of the ellipse in the box (x, y, w, h) from `start` through
// `sweep` degrees (clockwise on the screen; a sweep of 360 or more is the
// whole ellipse), fine enough to lie within 1/100 pixel of the curve (at
// most 8,193 points, so radii beyond about 34,000 pixels stray further).
void AppendEllipseArc(std::vector<TCoveragePoint>& points, double x, double y, double w, double h, double start,
                      double sweep);

// Fills or strokes the figures on the context's bitmap. Stroke coordinates
// name pixel centres, fill coordinates pixel edges (see gdiplusflat.h).
// `dashUnits` are the pen's on/off lengths in multiples of its width.
GpStatus FillFigures(HDC dc, bool antialias, const std::vector<TCoverageFigure>& figures, bool evenOdd,
                     const TGpPaint& paint);
GpStatus StrokeFigures(HDC dc, bool antialias, const std::vector<TCoverageFigure>& figures, double width,
                       const std::vector<double>& dashUnits, const TGpPaint& paint);
