// The canvas's shapes: ellipses, arcs, rounded rectangles, polygons and
// polylines. For now they draw their outlines as straight pen lines only.
#include "platform/gdi/graphics.h"

void TCanvas::Polyline(std::span<const TPoint> points) {
  if (points.empty()) return;
  const TPoint saved = PenPos;
  MoveTo(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
  PenPos = saved;
}

void TCanvas::Polygon(std::span<const TPoint> points) {
  if (points.empty()) return;
  Polyline(points);
  const TPoint saved = PenPos;
  MoveTo(points.back().X, points.back().Y);
  LineTo(points.front().X, points.front().Y);
  PenPos = saved;
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { Rectangle(x1, y1, x2, y2); }

void TCanvas::Arc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void TCanvas::RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t, int32_t) {
  Rectangle(x1, y1, x2, y2);
}
