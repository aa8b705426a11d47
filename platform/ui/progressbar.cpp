#include "platform/ui/progressbar.h"

#include <algorithm>

#include "platform/gdi/canvas/drawedge.h"
#include "platform/ui/plainlook.h"

TProgressBar::TProgressBar() {
  TabStop = false;
  ControlStyle |= csOpaque;
  SetBounds(0, 0, 150, 16);
}

void TProgressBar::SetRange(int32_t min, int32_t max) {
  if (max < min) max = min;
  min_ = min;
  max_ = max;
  position_ = std::clamp(position_, min_, max_);
  Invalidate();
}

void TProgressBar::SetMin(int32_t value) { SetRange(value, std::max(value, max_)); }

void TProgressBar::SetMax(int32_t value) { SetRange(std::min(value, min_), value); }

void TProgressBar::SetPosition(int32_t value) {
  value = std::clamp(value, min_, max_);
  if (value == position_) return;
  position_ = value;
  Invalidate();
}

void TProgressBar::StepBy(int32_t Delta) {
  // In 64 bits: a step near the int32 limits must not overflow.
  SetPosition(static_cast<int32_t>(std::clamp<int64_t>(int64_t{position_} + Delta, min_, max_)));
}

void TProgressBar::StepIt() {
  int64_t next = int64_t{position_} + Step;
  const int64_t range = int64_t{max_} - min_;
  if (range > 0 && (next < min_ || next > max_)) {
    // Past either end the bar starts over from the other.
    int64_t offset = (next - min_) % range;
    if (offset < 0) offset += range;
    next = min_ + offset;
  }
  SetPosition(static_cast<int32_t>(std::clamp<int64_t>(next, min_, max_)));
}

namespace {
// The inner track lies inside a 1-pixel sunken edge.
constexpr int32_t kEdge = 1;
}  // namespace

int32_t TProgressBar::FilledLength() const {
  const int32_t length = std::max(0, (Orientation == pbHorizontal ? ClientWidth() : ClientHeight()) - 2 * kEdge);
  const int64_t range = int64_t{max_} - min_;
  if (range <= 0) return 0;
  return static_cast<int32_t>(length * (int64_t{position_} - min_) / range);
}

void TProgressBar::Paint() {
  TCanvas& canvas = Canvas();
  const TRect track = PlainEdge(canvas, ClientRect(), BDR_SUNKENOUTER);
  PlainFill(canvas, track, clBtnFace);
  const int32_t filled = FilledLength();
  if (filled <= 0) return;
  const bool horizontal = Orientation == pbHorizontal;
  const TRect bar = horizontal ? TRect{track.Left, track.Top, track.Left + filled, track.Bottom}
                               : TRect{track.Left, track.Bottom - filled, track.Right, track.Bottom};
  if (Smooth) {
    PlainFill(canvas, bar, clHighlight);
    return;
  }
  // Blocks two thirds of the track's thickness long, two pixels apart.
  const int32_t thickness = horizontal ? track.Height() : track.Width();
  const int32_t block = std::max(2, thickness * 2 / 3), gap = 2;
  for (int32_t at = 0; at < filled; at += block + gap) {
    const int32_t end = std::min(filled, at + block);
    const TRect piece = horizontal ? TRect{bar.Left + at, bar.Top, bar.Left + end, bar.Bottom}
                                   : TRect{bar.Left, bar.Bottom - end, bar.Right, bar.Bottom - at};
    PlainFill(canvas, piece, clHighlight);
  }
}
