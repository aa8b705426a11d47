// The one user of cairo: it only turns outlines into coverage on an 8-bit
// alpha surface over our own scratch bytes; colours and blending are ours.
#include "platform/gdi/canvas/coverage.h"

#include <algorithm>
#include <new>

#if defined(QRCL_HAVE_CAIRO)
#include <cairo.h>

#include "platform/sharedlibrary.h"
#endif

namespace {

#if defined(QRCL_HAVE_CAIRO)
// cairo is loaded when the first outline is drawn, not linked: a program
// that shows a picture before drawing any (the viewer) does not load it, nor
// the font and X libraries it needs, when it starts.
#define QRCL_CAIRO_ENTRIES(X) \
  X(cairo_close_path) \
  X(cairo_create) \
  X(cairo_destroy) \
  X(cairo_fill) \
  X(cairo_format_stride_for_width) \
  X(cairo_image_surface_create_for_data) \
  X(cairo_line_to) \
  X(cairo_move_to) \
  X(cairo_set_antialias) \
  X(cairo_set_dash) \
  X(cairo_set_fill_rule) \
  X(cairo_set_line_cap) \
  X(cairo_set_line_join) \
  X(cairo_set_line_width) \
  X(cairo_set_miter_limit) \
  X(cairo_set_source_rgba) \
  X(cairo_set_tolerance) \
  X(cairo_status) \
  X(cairo_stroke) \
  X(cairo_surface_destroy) \
  X(cairo_surface_flush) \
  X(cairo_surface_status)

struct TCairo {
#define QRCL_CAIRO_ENTRY(name) decltype(&::name) name = nullptr;
  QRCL_CAIRO_ENTRIES(QRCL_CAIRO_ENTRY)
#undef QRCL_CAIRO_ENTRY
};

// The entry points, or null when the library or one of them is missing.
const TCairo* LoadCairo() {
  static const TCairo* loaded = []() -> const TCairo* {
    void* library = OpenSharedLibrary("libcairo.so.2");
    if (!library) return nullptr;
    static TCairo entries;
#define QRCL_CAIRO_RESOLVE(name) \
  if (!ResolveEntry(library, #name, entries.name)) return nullptr;
    QRCL_CAIRO_ENTRIES(QRCL_CAIRO_RESOLVE)
#undef QRCL_CAIRO_RESOLVE
    return &entries;
  }();
  return loaded;
}

// The loaded entry points: used only once Rasterise found them.
const TCairo& Cairo() { return *LoadCairo(); }

// One buffer reused by every rasterisation; it grows to the largest box
// drawn, which is never larger than a target's clip box.
std::vector<uint8_t>& Scratch() {
  static std::vector<uint8_t> bytes;
  return bytes;
}

void AddFigure(cairo_t* cr, const TCoverageFigure& f) {
  if (f.Points.empty()) return;
  Cairo().cairo_move_to(cr, f.Points[0].X, f.Points[0].Y);
  for (size_t i = 1; i < f.Points.size(); ++i) Cairo().cairo_line_to(cr, f.Points[i].X, f.Points[i].Y);
  if (f.Closed) Cairo().cairo_close_path(cr);
}

template <class Draw>
bool Rasterise(int32_t width, int32_t height, bool antialias, TCoverageMask& out, Draw draw) {
  if (width <= 0 || height <= 0 || !LoadCairo()) return false;
  const int stride = Cairo().cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
  if (stride <= 0) return false;
  std::vector<uint8_t>& bytes = Scratch();
  const size_t need = static_cast<size_t>(stride) * static_cast<size_t>(height);
  try {
    if (bytes.size() < need) bytes.resize(need);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(need), uint8_t{0});
  cairo_surface_t* surface = Cairo().cairo_image_surface_create_for_data(bytes.data(), CAIRO_FORMAT_A8, width, height, stride);
  if (Cairo().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = Cairo().cairo_create(surface);
  Cairo().cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  Cairo().cairo_set_tolerance(cr, 0.05);
  Cairo().cairo_set_source_rgba(cr, 0, 0, 0, 1);
  draw(cr);
  const bool ok = Cairo().cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  Cairo().cairo_destroy(cr);
  Cairo().cairo_surface_flush(surface);
  Cairo().cairo_surface_destroy(surface);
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
    Cairo().cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    for (const TCoverageFigure& f : figures) AddFigure(cr, f);
    Cairo().cairo_fill(cr);
  });
}

bool RasteriseStroke(const std::vector<TCoverageFigure>& figures, const TCoverageStroke& stroke, bool antialias,
                     int32_t width, int32_t height, TCoverageMask& out) {
  return Rasterise(width, height, antialias, out, [&](cairo_t* cr) {
    Cairo().cairo_set_line_width(cr, stroke.Width);
    Cairo().cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    Cairo().cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    Cairo().cairo_set_miter_limit(cr, 10.0);
    if (stroke.Dashes.empty()) {
      // One path: overlaps of the figures count once.
      for (const TCoverageFigure& f : figures) AddFigure(cr, f);
      Cairo().cairo_stroke(cr);
      return;
    }
    // The dash pattern restarts at each figure, so each is stroked at its
    // own offset.
    for (const TCoverageFigure& f : figures) {
      Cairo().cairo_set_dash(cr, stroke.Dashes.data(), static_cast<int>(stroke.Dashes.size()), f.DashOffset);
      AddFigure(cr, f);
      Cairo().cairo_stroke(cr);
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
