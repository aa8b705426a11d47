// The canvas's aliased lines and shapes: lines, polylines and polygons on
// the shared line stepper and scan converter, rectangles, rounded
// rectangles, ellipses and arcs on the pixel sets of the region converter.
// pixelrules.h states the rules they keep.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/linestep.h"
#include "platform/gdi/canvas/rasterops.h"
#include "platform/gdi/canvas/regions.h"
#include "platform/gdi/canvas/scanconvert.h"
#include "platform/mathconst.h"

namespace {
// Points a wide stroke may hand the scan converter (each costs every row).
constexpr size_t kMaxStrokePoints = 32768;
// Pen widths beyond this draw as this wide: no visible figure needs more,
// and it keeps grown boxes inside the coordinate range.
constexpr int32_t kMaxPenWidth = 1 << 16;

// One row of a convex pixel set: [L, R), empty when L >= R.
struct TRun {
  int32_t L = 0, R = 0;
  bool Empty() const { return L >= R; }
};

// Rows top .. top + size-1 of a round rectangle's pixel set.
struct TRows {
  int32_t Top = 0;
  std::vector<TRun> Runs;
  TRun At(int64_t y) const {
    const int64_t i = y - Top;
    return i < 0 || i >= static_cast<int64_t>(Runs.size()) ? TRun{} : Runs[static_cast<size_t>(i)];
  }
};

TRows RoundRectRows(const TRect& r, long double rx, long double ry, int32_t top, int32_t bottom) {
  TRows rows;
  rows.Top = top;
  rows.Runs.assign(static_cast<size_t>(std::max(0, bottom - top)), TRun{});
  ScanRoundRect(r, rx, ry, top, bottom, [&](int32_t t, int32_t b, const std::vector<int32_t>& xs) {
    for (int32_t y = t; y < b; ++y) rows.Runs[static_cast<size_t>(y - top)] = TRun{xs.front(), xs.back()};
    return true;
  });
  return rows;
}

TRect Grow(const TRect& r, int32_t by) { return Rect(r.Left - by, r.Top - by, r.Right + by, r.Bottom + by); }

// Counter-clockwise (on screen) range of angles from one ray to another.
struct TArcRange {
  long double Cx = 0, Cy = 0, Start = 0, Span = 2 * kPi;
  bool Contains(int32_t x, int32_t y) const {
    const long double a = std::atan2(-(y + 0.5L - Cy), x + 0.5L - Cx);
    long double d = std::fmod(a - Start + 4 * kPi, 2 * kPi);
    return d <= Span;
  }
};
}  // namespace

// Paints pixels for the shapes with the canvas's pen and brush, within the
// clip, each pixel once.
struct TCanvasPainter {
  TCanvas& c;
  TBitmap& bmp;
  TRect box;  // the clip's box within the bitmap
  bool penCopy;
  uint32_t penRaw = 0;
  TColor penColor;

  explicit TCanvasPainter(TCanvas& canvas)
      : c(canvas), bmp(canvas.target_), box(canvas.ClipRect()), penCopy(canvas.Pen.Mode == pmCopy),
        penColor(canvas.Pen.Color) {
    if (penCopy) penRaw = bmp.EncodeAnyColor(penColor);
  }

  bool Inside(int32_t x, int32_t y) const {
    return c.clipSimple_ || c.clip_->Contains(x, y);
  }
  void Pen(int32_t x, int32_t y, TColor color, uint32_t raw) {
    if (x < box.Left || y < box.Top || x >= box.Right || y >= box.Bottom || !Inside(x, y)) return;
    if (penCopy) {
      bmp.SetRawPixel(x, y, raw);
      return;
    }
    const uint32_t dest = static_cast<uint32_t>(bmp.GetPixelColor(x, y)) & 0xFFFFFF;
    const uint32_t pen = static_cast<uint32_t>(ColorToRGB(color)) & 0xFFFFFF;
    bmp.SetPixelColor(x, y, static_cast<TColor>(ApplyRop2(PenModeRop2(c.Pen.Mode), pen, dest)));
  }
  void PenRun(int32_t y, int32_t x0, int32_t x1) {
    if (y < box.Top || y >= box.Bottom) return;
    x0 = std::max(x0, box.Left);
    x1 = std::min(x1, box.Right);
    for (int32_t x = x0; x < x1; ++x) Pen(x, y, penColor, penRaw);
  }
  void BrushRun(int32_t y, int32_t x0, int32_t x1) {
    if (c.Brush.Style == bsClear || y < box.Top || y >= box.Bottom) return;
    x0 = std::max(x0, box.Left);
    x1 = std::min(x1, box.Right);
    if (x0 >= x1) return;
    const uint32_t raw = bmp.EncodeAnyColor(c.Brush.Color);
    if (c.Brush.Style == bsSolid) {
      for (int32_t x = x0; x < x1; ++x)
        if (Inside(x, y)) bmp.SetRawPixel(x, y, raw);
      return;
    }
    const int hatch = c.Brush.Style - bsHorizontal;
    const bool opaque = c.BkMode() == OPAQUE;
    const uint32_t bk = opaque ? bmp.EncodeAnyColor(c.BkColor()) : 0;
    for (int32_t x = x0; x < x1; ++x) {
      if (!Inside(x, y)) continue;
      if (HatchPixelOn(hatch, x, y))
        bmp.SetRawPixel(x, y, raw);
      else if (opaque)
        bmp.SetRawPixel(x, y, bk);
    }
  }

  int32_t PenWidth() const { return std::clamp(c.Pen.Width, 1, kMaxPenWidth); }

  // A one-pixel segment, the dash pattern running on.
  void Segment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, TDashes& dashes) {
    const bool opaque = !dashes.Solid() && c.BkMode() == OPAQUE;
    const TColor bk = opaque ? c.BkColor() : clBlack;
    const uint32_t bkRaw = opaque && penCopy ? bmp.EncodeAnyColor(bk) : 0;
    StepDashed(x0, y0, x1, y1, box, dashes, opaque, [&](int32_t x, int32_t y, bool on) {
      if (on) Pen(x, y, penColor, penRaw);
      else Pen(x, y, bk, bkRaw);
    });
  }

  // A wide pen along the points (closed: back to the first), round caps
  // and joins.
  void Wide(std::span<const TPoint> points, bool closed) {
    TScanFigure f;
    f.Closed = closed;
    for (const TPoint& p : points) f.Points.push_back(TScanPoint{p.X + 0.5L, p.Y + 0.5L});
    std::vector<TScanFigure> shapes;
    WidePenFigures({f}, PenWidth(), box, kMaxStrokePoints, shapes);
    ScanPolygons(
        shapes, true, box.Top, box.Bottom,
        [&](int32_t top, int32_t bottom, const std::vector<int32_t>& xs) {
          for (int32_t y = top; y < bottom; ++y)
            for (size_t i = 0; i + 1 < xs.size(); i += 2) PenRun(y, xs[i], xs[i + 1]);
          return true;
        },
        false);
  }

  void Lines(std::span<const TPoint> points, bool closed) {
    if (c.Pen.Style == psClear || points.empty()) return;
    if (PenWidth() > 1) {
      Wide(points, closed);
      return;
    }
    TDashes dashes = TDashes::ForStyle(c.Pen.Style);
    const size_t n = points.size();
    const size_t segs = closed ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
      const TPoint& a = points[i];
      const TPoint& b = points[(i + 1) % n];
      Segment(a.X, a.Y, b.X, b.Y, dashes);
    }
  }

  // Rectangle, RoundRect, Ellipse and Arc: `r` ordered and not empty;
  // corner radii rx, ry (ellipses: half the box); `arc` limits the outline
  // and leaves the inside alone.
  void Box(TRect r, long double rx, long double ry, bool ellipse, const TArcRange* arc) {
    for (int32_t* v : {&r.Left, &r.Top, &r.Right, &r.Bottom}) *v = ClampRegionCoord(*v);
    const bool fill = arc == nullptr;
    const bool hasPen = c.Pen.Style != psClear && c.Pen.Mode != pmNop;
    const int32_t rowsTop = box.Top - 1, rowsBottom = box.Bottom + 1;
    if (box.Right <= box.Left || box.Bottom <= box.Top) return;
    auto radii = [&](const TRect& b, long double grow, long double& x, long double& y) {
      if (ellipse) {
        x = (int64_t{b.Right} - b.Left) / 2.0L;
        y = (int64_t{b.Bottom} - b.Top) / 2.0L;
      } else {
        x = std::max<long double>(0, rx + grow);
        y = std::max<long double>(0, ry + grow);
      }
    };
    if (!hasPen) {
      if (!fill) return;
      long double x, y;
      radii(r, 0, x, y);
      const TRows set = RoundRectRows(r, x, y, box.Top, box.Bottom);
      for (int32_t row = box.Top; row < box.Bottom; ++row) {
        const TRun run = set.At(row);
        if (!run.Empty()) BrushRun(row, run.L, run.R);
      }
      return;
    }
    const int32_t w = PenWidth();
    TRows outer, inner;
    long double x, y;
    if (w == 1) {
      radii(r, 0, x, y);
      outer = RoundRectRows(r, x, y, rowsTop, rowsBottom);
      // The inside: pixels whose four neighbours all belong to the set.
      inner.Top = outer.Top;
      inner.Runs.resize(outer.Runs.size());
      for (size_t i = 1; i + 1 < outer.Runs.size(); ++i) {
        const TRun a = outer.Runs[i - 1], m = outer.Runs[i], b = outer.Runs[i + 1];
        if (m.Empty() || a.Empty() || b.Empty()) continue;
        inner.Runs[i] = TRun{std::max({m.L + 1, a.L, b.L}), std::min({m.R - 1, a.R, b.R})};
      }
    } else {
      const bool insideFrame = c.Pen.Style == psInsideFrame;
      const int32_t a = insideFrame ? 0 : (w - 1) / 2;
      const int32_t shrink = insideFrame ? w : w - (w - 1) / 2;
      const TRect ob = Grow(r, a), ib = Grow(r, -shrink);
      radii(ob, a, x, y);
      // A rectangle's outer corners are the round joins of the wide pen.
      if (!ellipse && rx == 0 && ry == 0 && !insideFrame) x = y = a;
      outer = RoundRectRows(ob, x, y, rowsTop, rowsBottom);
      if (ib.Right > ib.Left && ib.Bottom > ib.Top) {
        radii(ib, -shrink, x, y);
        inner = RoundRectRows(ib, x, y, rowsTop, rowsBottom);
      }
    }
    for (int32_t row = box.Top; row < box.Bottom; ++row) {
      const TRun o = outer.At(row);
      if (o.Empty()) continue;
      TRun in = inner.At(row);
      in.L = std::max(in.L, o.L);
      in.R = std::min(in.R, o.R);
      if (in.Empty()) in = TRun{o.R, o.R};
      if (fill && !in.Empty()) BrushRun(row, in.L, in.R);
      if (arc) {
        for (int32_t px = std::max(o.L, box.Left); px < std::min(o.R, box.Right); ++px)
          if ((px < in.L || px >= in.R) && arc->Contains(px, row)) Pen(px, row, penColor, penRaw);
      } else {
        PenRun(row, o.L, in.L);
        PenRun(row, in.R, o.R);
      }
    }
  }
};

namespace {
TRect Ordered(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return Rect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}
}  // namespace

void TCanvas::LineTo(int32_t x, int32_t y) {
  const TPoint points[2] = {PenPos, TPoint{x, y}};
  PenPos = points[1];
  TCanvasPainter(*this).Lines(points, false);
}

void TCanvas::Polyline(std::span<const TPoint> points) {
  if (points.size() < 2) return;
  TCanvasPainter(*this).Lines(points, false);
}

void TCanvas::Polygon(std::span<const TPoint> points) {
  if (points.empty()) return;
  TCanvasPainter painter(*this);
  if (points.size() >= 3 && Brush.Style != bsClear && painter.box.Right > painter.box.Left) {
    TScanFigure f;
    f.Closed = true;
    for (const TPoint& p : points)
      f.Points.push_back(TScanPoint{static_cast<long double>(ClampRegionCoord(p.X)),
                                    static_cast<long double>(ClampRegionCoord(p.Y))});
    ScanPolygons({f}, PolyFillMode == WINDING, painter.box.Top, painter.box.Bottom,
                 [&](int32_t top, int32_t bottom, const std::vector<int32_t>& xs) {
                   for (int32_t y = top; y < bottom; ++y)
                     for (size_t i = 0; i + 1 < xs.size(); i += 2) painter.BrushRun(y, xs[i], xs[i + 1]);
                   return true;
                 });
  }
  painter.Lines(points, true);
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2 || y1 == y2) return;
  TCanvasPainter(*this).Box(Ordered(x1, y1, x2, y2), 0, 0, false, nullptr);
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2 || y1 == y2) return;
  TCanvasPainter(*this).Box(Ordered(x1, y1, x2, y2), 0, 0, true, nullptr);
}

void TCanvas::RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  if (x1 == x2 || y1 == y2) return;
  const TRect r = Ordered(x1, y1, x2, y2);
  // As CreateRoundRectRgn: corner ellipses x3 by y3, held to the box.
  const long double rx = std::min<long double>(std::fabs(static_cast<long double>(x3)) / 2, r.Width() / 2.0L);
  const long double ry = std::min<long double>(std::fabs(static_cast<long double>(y3)) / 2, r.Height() / 2.0L);
  TCanvasPainter(*this).Box(r, rx > 0 && ry > 0 ? rx : 0, rx > 0 && ry > 0 ? ry : 0, false, nullptr);
}

void TCanvas::Arc(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
  if (x1 == x2 || y1 == y2) return;
  const TRect r = Ordered(x1, y1, x2, y2);
  TArcRange arc;
  arc.Cx = (static_cast<long double>(r.Left) + r.Right) / 2;
  arc.Cy = (static_cast<long double>(r.Top) + r.Bottom) / 2;
  arc.Start = std::atan2(-(y3 - arc.Cy), x3 - arc.Cx);
  const long double end = std::atan2(-(y4 - arc.Cy), x4 - arc.Cx);
  arc.Span = std::fmod(end - arc.Start + 4 * kPi, 2 * kPi);
  if (arc.Span == 0) arc.Span = 2 * kPi;
  TCanvasPainter(*this).Box(r, 0, 0, true, &arc);
}
