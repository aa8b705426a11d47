// The one line stepper of the aliased drawing paths (canvas, device-context
// calls and the metafile player), the dash patterns of cosmetic pens, and
// the figures that wide pens fill (pixelrules.h states the rules).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/scanconvert.h"

// Points of a one-pixel line without its end point: point i (0 <= i < Steps)
// is the start plus i/Steps of the way, halves rounded up.
class TLineStepper {
 public:
  TLineStepper(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  int64_t Steps() const { return steps_; }
  int64_t X(int64_t i) const { return x0_ + At(i, dx_); }
  int64_t Y(int64_t i) const { return y0_ + At(i, dy_); }
  // The range [first, last) of steps that can land inside `box` (a step
  // beyond it on each side); false when none can.
  bool StepsInside(const TRect& box, int64_t& first, int64_t& last) const;

 private:
  int64_t At(int64_t i, int64_t d) const {
    const __int128 n = static_cast<__int128>(2) * i * d + steps_;
    __int128 q = n / (2 * steps_);
    if (n % (2 * steps_) != 0 && n < 0) --q;
    return static_cast<int64_t>(q);
  }
  int64_t x0_, y0_, dx_, dy_, steps_;
};

// A cosmetic dash pattern (lengths in pixels, on first); empty for a solid
// line. The position runs on from segment to segment while one figure is
// drawn.
class TDashes {
 public:
  TDashes() = default;
  explicit TDashes(std::span<const int> lengths);
  // The pattern of a pen style (TPenStyle order: psDash .. psDashDotDot);
  // solid for the others.
  static TDashes ForStyle(int style);
  bool Solid() const { return total_ == 0; }
  // Whether pixel `i` from the current position is on; Advance moves the
  // position past `steps` pixels.
  bool On(int64_t i) const;
  void Advance(int64_t steps) {
    if (total_ > 0) phase_ = (phase_ + steps % total_) % total_;
  }
  void Restart() { phase_ = 0; }

 private:
  std::span<const int> lengths_;
  int64_t total_ = 0;
  int64_t phase_ = 0;
};

// Walks a one-pixel line from (x0, y0) to (x1, y1) within `box`: plot(x,
// y, on) for each point, `on` false for the dash gaps (only while `gaps`
// are drawn); then moves the dashes past the whole line.
template <class Plot>
void StepDashed(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const TRect& box, TDashes& dashes, bool gaps,
                Plot plot) {
  const TLineStepper line(x0, y0, x1, y1);
  int64_t first, last;
  if (line.StepsInside(box, first, last))
    for (int64_t i = first; i < last; ++i) {
      const bool on = dashes.On(i);
      if (on || gaps) plot(static_cast<int32_t>(line.X(i)), static_cast<int32_t>(line.Y(i)), on);
    }
  dashes.Advance(line.Steps());
}

// Calls `proc` for every point a one-pixel LineTo from (x1, y1) to (x2, y2)
// paints, in order; false when there is no procedure.
bool LineDDA(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::function<void(int32_t, int32_t)>& proc);

// Points of an ellipse arc: centre, radii, start angle and sweep in radians
// (positive sweeps run clockwise on screen).
void ScanArcPoints(std::vector<TScanPoint>& out, long double cx, long double cy, long double rx, long double ry,
                   long double start, long double sweep);

// The figures a pen `width` pixels wide fills along `figures` (bands per
// segment, discs per point, to be filled together under the non-zero
// rule): only those that can reach `box`, at most `maxPoints` points in
// all (false when that cut the stroke short).
bool WidePenFigures(const std::vector<TScanFigure>& figures, long double width, const TRect& box, size_t maxPoints,
                    std::vector<TScanFigure>& out);
