// The one user of cairo: it only turns outlines into coverage on an 8-bit
// alpha surface over our own scratch bytes; colours and blending are ours.
#include "platform/gdi/canvas/coverage.h"

#include <algorithm>
#include <new>

#if defined(QRCL_HAVE_CAIRO)
#include <cairo.h>
#endif

namespace {

#if defined(QRCL_HAVE_CAIRO)
// One buffer reused by every rasterisation; it grows to the largest box
// drawn, which is never larger than a target's clip box.
std::vector<uint8_t>& Scratch() {
  static std::vector<uint8_t> bytes;
  return bytes;
}

void AddFigure(cairo_t* cr, const TCoverageFigure& f) {
  if (f.Points.empty()) return;
  cairo_move_to(cr, f.Points[0].X, f.Points[0].Y);
  for (size_t i = 1; i < f.Points.size(); ++i) cairo_line_to(cr, f.Points[i].X, f.Points[i].Y);
  if (f.Closed) cairo_close_path(cr);
}

template <class Draw>
bool Rasterise(int32_t width, int32_t height, bool antialias, TCoverageMask& out, Draw draw) {
  if (width <= 0 || height <= 0) return false;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
  if (stride <= 0) return false;
  std::vector<uint8_t>& bytes = Scratch();
  const size_t need = static_cast<size_t>(stride) * static_cast<size_t>(height);
  try {
    if (bytes.size() < need) bytes.resize(need);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(need), uint8_t{0});
  cairo_surface_t* surface = cairo_image_surface_create_for_data(bytes.data(), CAIRO_FORMAT_A8, width, height, stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_set_tolerance(cr, 0.05);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  draw(cr);
  const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  out = TCoverageMask{bytes.data(), width, height, stride};
  return ok;
}
#endif

}  // namespace

#if defined(QRCL_HAVE_CAIRO)
bool CoverageAvailable() { return true; }

bool RasteriseFill(const std::vector<TCoverageFigure>& figures, bool evenOdd, bool antialias, int32_t width,
                   int32_t height, TCoverageMask& out) {
  return Rasterise(width, height, antialias, out, [&](cairo_t* cr) {
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    for (const TCoverageFigure& f : figures) AddFigure(cr, f);
    cairo_fill(cr);
  });
}

bool RasteriseStroke(const std::vector<TCoverageFigure>& figures, const TCoverageStroke& stroke, bool antialias,
                     int32_t width, int32_t height, TCoverageMask& out) {
  return Rasterise(width, height, antialias, out, [&](cairo_t* cr) {
    cairo_set_line_width(cr, stroke.Width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 10.0);
    if (stroke.Dashes.empty()) {
      // One path: overlaps of the figures count once.
      for (const TCoverageFigure& f : figures) AddFigure(cr, f);
      cairo_stroke(cr);
      return;
    }
    // The dash pattern restarts at each figure, so each is stroked at its
    // own offset.
    for (const TCoverageFigure& f : figures) {
      cairo_set_dash(cr, stroke.Dashes.data(), static_cast<int>(stroke.Dashes.size()), f.DashOffset);
      AddFigure(cr, f);
      cairo_stroke(cr);
    }
  });
}
#else
bool CoverageAvailable() { return false; }
bool RasteriseFill(const std::vector<TCoverageFigure>&, bool, bool, int32_t, int32_t, TCoverageMask&) { return false; }
bool RasteriseStroke(const std::vector<TCoverageFigure>&, const TCoverageStroke&, bool, int32_t, int32_t,
                     TCoverageMask&) {
  return false;
}
#endif
