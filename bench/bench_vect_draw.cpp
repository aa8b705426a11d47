// bench-link: qrcl_imaging_view qrcl_platform_testing cairo
// Painting the vector objects on a 1920 x 1080 client over a picture of the
// same size: a full paint without objects against one with 1,000 objects of
// mixed kinds (boxes, ellipses, arcs, lines with arrowheads, polygons) drawn
// straight onto the back buffer, per object through the alpha work bitmap
// (each object with a soft shadow, or each in the AND mode: the path of
// transparency, AND boxes and shadows), and in one supersampled pass. The peer draws the same shapes
// with cairo (anti-aliased, into an RGB image surface of the same size) in
// the same run: what a general 2D library needs for the geometry alone.
#include <benchmark/benchmark.h>
#include <cairo/cairo.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/view/canvas/imgdiplus.h"
#include "imaging/view/vect/imvect.h"
#include "platform/testing/session.h"

namespace {

constexpr int32_t kW = 1920, kH = 1080;

struct Shape {
  uint8_t kind;
  int32_t x1, y1, x2, y2;
  TColor pen, brush;
  int32_t penWidth;
};

std::vector<Shape> Shapes(int32_t count) {
  static const uint8_t kinds[] = {vikBox, vikEllipse, vikArc, vikLine, vikPolyline};
  std::vector<Shape> v;
  uint32_t seed = 11;
  for (int32_t i = 0; i < count; ++i) {
    Shape s;
    s.kind = kinds[i % 5];
    s.x1 = static_cast<int32_t>(NextRandom(seed) >> 8) % (kW - 220);
    s.y1 = static_cast<int32_t>(NextRandom(seed) >> 8) % (kH - 170);
    s.x2 = s.x1 + 20 + static_cast<int32_t>(NextRandom(seed) >> 8) % 200;
    s.y2 = s.y1 + 20 + static_cast<int32_t>(NextRandom(seed) >> 8) % 150;
    s.pen = static_cast<TColor>((NextRandom(seed) >> 8) & 0xFFFFFF);
    s.brush = static_cast<TColor>((NextRandom(seed) >> 8) & 0xFFFFFF);
    s.penWidth = 1 + i % 3;
    v.push_back(s);
  }
  return v;
}

enum class Mode { Direct, AlphaPath, AndMode, OnePass };

struct Scene {
  Session session;
  std::unique_ptr<TImagingVect> view = std::make_unique<TImagingVect>();
  bool flatBefore = GdiPlusEnabled();

  Scene(int32_t count, Mode mode) {
    TForm& form = session.hostForm(kW, kH);
    view->SetBorderStyle(bsNone);
    view->SetBounds(0, 0, kW, kH);
    view->SetParent(&form);
    session.pump();
    view->IMBitmap->AllocateImage(kW, kH, im24RGB);
    view->IMBitmap->FillWithValue(0xD0E0F0);
    for (const Shape& s : Shapes(count)) {
      TIMVItemRecord r;
      r.Kind = s.kind;
      r.X1 = s.x1, r.Y1 = s.y1, r.X2 = s.x2, r.Y2 = s.y2;
      r.PenColor = s.pen;
      r.BrushColor = s.brush;
      r.BrushStyle = s.kind == vikBox || s.kind == vikEllipse || s.kind == vikPolyline ? bsSolid : bsClear;
      r.PenWidth = s.penWidth;
      r.EndShape = 2;
      if (s.kind == vikPolyline) {
        r.PolyPoints = {{0, 0}, {100, 30}, {60, 100}, {10, 70}};
        r.PolyFrame = {0, 0, 100, 100};
        r.PolyClosed = 1;
      }
      if (mode == Mode::AlphaPath) {
        r.Shadow = std::make_unique<TIMVSoftShadow>();
        r.Shadow->Enabled = 1;
        r.Shadow->OffsetX = r.Shadow->OffsetY = 4;
      }
      if (mode == Mode::AndMode) r.AndMode = 1;
      view->AppendObject(r);
    }
    // The one-pass mode runs only without the flat interface.
    if (mode == Mode::OnePass) {
      SetGdiPlusEnabled(false);
      view->SetDrawObjectsInOnePass(true);
    }
    view->Update();
    session.pump();
  }
  ~Scene() { SetGdiPlusEnabled(flatBefore); }
};

void Paint(benchmark::State& state, Mode mode) {
  const auto count = static_cast<int32_t>(state.range(0));
  Scene scene(count, mode);
  TImagingVect& v = *scene.view;
  for (auto _ : state) {
    v.BackBufferDirty = true;
    v.FullRepaint = true;
    v.Paint();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void PaintDirect(benchmark::State& s) { Paint(s, Mode::Direct); }
void PaintAlphaPath(benchmark::State& s) { Paint(s, Mode::AlphaPath); }
void PaintAndMode(benchmark::State& s) { Paint(s, Mode::AndMode); }
void PaintOnePass(benchmark::State& s) { Paint(s, Mode::OnePass); }
BENCHMARK(PaintDirect)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintAlphaPath)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintAndMode)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintOnePass)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same shapes with cairo: fill and stroke, anti-aliased, arrowheads on
// the lines, onto a surface of the client's size.
void CairoPeer(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  const std::vector<Shape> shapes = Shapes(count);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kW, kH);
  auto rgb = [](cairo_t* cr, TColor c) {
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
  };
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0xF0 / 255.0, 0xE0 / 255.0, 0xD0 / 255.0);
    cairo_paint(cr);
    for (const Shape& s : shapes) {
      const double w = s.x2 - s.x1, h = s.y2 - s.y1;
      cairo_set_line_width(cr, s.penWidth);
      cairo_new_path(cr);
      switch (s.kind) {
        case vikBox:
          cairo_rectangle(cr, s.x1 + 0.5, s.y1 + 0.5, w, h);
          break;
        case vikEllipse:
        case vikArc:
          cairo_save(cr);
          cairo_translate(cr, s.x1 + w / 2, s.y1 + h / 2);
          cairo_scale(cr, w / 2, h / 2);
          cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
          cairo_restore(cr);
          break;
        case vikLine: {
          cairo_move_to(cr, s.x1, s.y1);
          cairo_line_to(cr, s.x2, s.y2);
          rgb(cr, s.pen);
          cairo_stroke(cr);
          const double len = std::hypot(w, h), ux = -w / len, uy = -h / len;
          cairo_move_to(cr, s.x2, s.y2);
          cairo_line_to(cr, s.x2 + 20 * ux - 5 * uy, s.y2 + 20 * uy + 5 * ux);
          cairo_line_to(cr, s.x2 + 20 * ux + 5 * uy, s.y2 + 20 * uy - 5 * ux);
          cairo_close_path(cr);
          break;
        }
        case vikPolyline:
          cairo_move_to(cr, s.x1, s.y1);
          cairo_line_to(cr, s.x1 + w, s.y1 + 0.3 * h);
          cairo_line_to(cr, s.x1 + 0.6 * w, s.y1 + h);
          cairo_line_to(cr, s.x1 + 0.1 * w, s.y1 + 0.7 * h);
          cairo_close_path(cr);
          break;
        default:
          break;
      }
      if (s.kind != vikArc && s.kind != vikLine) {
        rgb(cr, s.brush);
        cairo_fill_preserve(cr);
      }
      rgb(cr, s.pen);
      cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  }
  cairo_surface_destroy(surface);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(CairoPeer)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
