#include "imaging/view/display/imviewshadows.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imarith.h"
#include "imaging/model/filters/imblur.h"
#include "platform/sysutils.h"

namespace detail {
namespace {

// Where a shadow pixel goes: the bitmap's own 24-bit row when a bitmap is
// given and holds the pixel, else the canvas. Coordinates are 64-bit so a
// strip far outside both never wraps onto a visible pixel.
class ShadowTarget {
 public:
  ShadowTarget(TCanvas& canvas, TBitmap* bitmap)
      : canvas_(canvas), bitmap_(bitmap != nullptr && bitmap->PixelFormat() == pf24bit ? bitmap : nullptr) {
    width_ = canvas.Bitmap().Width();
    height_ = canvas.Bitmap().Height();
    if (bitmap_ != nullptr) {
      width_ = std::max<int64_t>(width_, bitmap_->Width());
      height_ = std::max<int64_t>(height_, bitmap_->Height());
    }
  }

  // Pixels outside [0, Width) x [0, Height) reach neither target.
  int64_t Width() const { return width_; }
  int64_t Height() const { return height_; }

  void Darken(int64_t x, int64_t y, double f) {
    if (uint8_t* p = InBitmap(x, y)) {
      for (int c = 0; c < 3; ++c) p[c] = Scale(p[c], f);
      return;
    }
    const TColor color = canvas_.Pixels(static_cast<int32_t>(x), static_cast<int32_t>(y));
    if (color == -1) return;  // outside the canvas
    canvas_.SetPixels(static_cast<int32_t>(x), static_cast<int32_t>(y),
                      RGB(Scale(GetRValue(color), f), Scale(GetGValue(color), f), Scale(GetBValue(color), f)));
  }

  void SetGray(int64_t x, int64_t y, uint8_t level) {
    if (uint8_t* p = InBitmap(x, y)) {
      p[0] = p[1] = p[2] = level;
      return;
    }
    canvas_.SetPixels(static_cast<int32_t>(x), static_cast<int32_t>(y), RGB(level, level, level));
  }

 private:
  static uint8_t Scale(uint8_t v, double f) {
    return static_cast<uint8_t>(ClampByte(static_cast<int32_t>(Trunc(v * static_cast<long double>(f)))));
  }

  uint8_t* InBitmap(int64_t x, int64_t y) {
    if (bitmap_ == nullptr || x < 0 || y < 0 || x >= bitmap_->Width() || y >= bitmap_->Height()) return nullptr;
    return bitmap_->ScanLine(static_cast<int32_t>(y)) + 3 * x;
  }

  TCanvas& canvas_;
  TBitmap* bitmap_;
  int64_t width_ = 0;
  int64_t height_ = 0;
};

// Kind 2 of both strips. Line k (0..across-1) of the strip, counted from
// the picture's side, is darkened by exp(-0.1 - t^2 / 6) with
// t = (across - k) / (across / 3) over positions along the strip from
// `from` to `to0 + k`; `plot(k, position, f)` darkens one pixel.
template <class Plot>
void FadedStrip(int64_t across, int64_t from, int64_t to0, int64_t firstLine, int64_t lineLimit, int64_t alongLimit,
                Plot plot) {
  if (across <= 0) return;
  // Only lines and positions that reach a target are visited.
  const int64_t kLo = std::max<int64_t>(0, -firstLine);
  const int64_t kHi = std::min(across - 1, lineLimit - 1 - firstLine);
  const double third = static_cast<double>(across) / 3.0;
  for (int64_t k = kLo; k <= kHi; ++k) {
    const double t = static_cast<double>(across - k) / third;
    const double f = std::exp(-0.1 - t * t / 6.0);
    const int64_t lo = std::max<int64_t>(from, 0);
    const int64_t hi = std::min(to0 + k, alongLimit - 1);
    for (int64_t p = lo; p <= hi; ++p) plot(k, p, f);
  }
}

// Kind 3 of both strips: `outer` lines (0..outer) across which the level
// falls from 255, `inner` positions (s..inner) along each where it rises
// from 255 / e; the start s grows by one for every line k > outer - inner + 1.
// `firstOuter`/`firstInner` are the coordinates of line 0 and position 0,
// `outerLimit`/`innerLimit` the targets' extent in those directions.
template <class Plot>
void GradedStrip(int64_t outer, int64_t inner, int64_t firstOuter, int64_t firstInner, int64_t outerLimit,
                 int64_t innerLimit, Plot plot) {
  // Both sizes divide below.
  if (outer <= 0 || inner <= 0) return;
  const double e = std::numbers::e;
  const int64_t kLo = std::max<int64_t>(0, -firstOuter);
  const int64_t kHi = std::min(outer, outerLimit - 1 - firstOuter);
  // The first line whose start has grown.
  const int64_t growFrom = std::max<int64_t>(outer - inner + 2, 0);
  for (int64_t k = kLo; k <= kHi; ++k) {
    const double x = static_cast<double>(outer - 3 * k) / static_cast<double>(outer);
    const int32_t lineLevel = ClampByte(static_cast<int32_t>(Trunc(std::exp(x) / e * 255.0)));
    const int64_t start = k >= growFrom ? k - growFrom + 1 : 0;
    const int64_t jLo = std::max(start, -firstInner);
    const int64_t jHi = std::min(inner, innerLimit - 1 - firstInner);
    for (int64_t j = jLo; j <= jHi; ++j) {
      const double y = static_cast<double>(j) / static_cast<double>(inner);
      const int32_t level = static_cast<int32_t>(Trunc(std::exp(y) / e * 255.0));
      plot(k, j, static_cast<uint8_t>(ClampByte(std::max(lineLevel, level))));
    }
  }
}

}  // namespace
}  // namespace detail

void DrawVerticalShadow(TCanvas& Canvas, TBitmap* Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, uint8_t Kind,
                        TColor) {
  const int64_t w = int64_t{X2} - X1 + 1;
  const int64_t h = int64_t{Y2} - Y1 + 1;
  detail::ShadowTarget target(Canvas, Bitmap);
  switch (Kind) {
    case 1:
      Canvas.FillRect(TRect{X1, ClampTo32(Y1 + w), X2, ClampTo32(int64_t{Y2} + 1)});
      break;
    case 2:
      detail::FadedStrip(w, Y1 + w, Y2 - w + 3, X1, target.Width(), target.Height(),
                         [&](int64_t i, int64_t y, double f) { target.Darken(X1 + i, y, f); });
      break;
    case 3:
      detail::GradedStrip(h, w, Y1, X1, target.Height(), target.Width(),
                          [&](int64_t r, int64_t j, uint8_t level) { target.SetGray(X1 + j, Y1 + r, level); });
      break;
    default:
      break;
  }
}

void DrawHorizontalShadow(TCanvas& Canvas, TBitmap* Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                          uint8_t Kind, TColor) {
  const int64_t w = int64_t{X2} - X1 + 1;
  const int64_t h = int64_t{Y2} - Y1 + 1;
  detail::ShadowTarget target(Canvas, Bitmap);
  switch (Kind) {
    case 1:
      Canvas.FillRect(TRect{ClampTo32(X1 + h), Y1, ClampTo32(int64_t{X2} + 1), Y2});
      break;
    case 2:
      detail::FadedStrip(h, X1 + h, X2 - h + 1, Y1, target.Height(), target.Width(),
                         [&](int64_t r, int64_t x, double f) { target.Darken(x, Y1 + r, f); });
      break;
    case 3:
      detail::GradedStrip(w, h, X1, Y1, target.Width(), target.Height(),
                          [&](int64_t c, int64_t j, uint8_t level) { target.SetGray(X1 + c, Y1 + j, level); });
      break;
    default:
      break;
  }
}

void DrawSoftShadow(TBitmap& Bitmap, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, TColor) {
  // The mask has a border of kMargin round the rectangle; the lit area is
  // widened by kOffset to the right and downwards, so the shadow falls there.
  constexpr int64_t kMargin = 5;
  constexpr int64_t kOffset = 2;
  constexpr double kRadius = 2.5;
  if (Bitmap.PixelFormat() != pf24bit) return;
  const int64_t w = int64_t{X2} - X1 + 1;
  const int64_t h = int64_t{Y2} - Y1 + 1;
  if (w <= 0 || h <= 0) return;

  // The pixels that may change, in bitmap coordinates.
  const int64_t x0 = std::max<int64_t>(int64_t{X1} - kMargin, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{X2} + kMargin, Bitmap.Width() - 1);
  const int64_t y0 = std::max<int64_t>(int64_t{Y1} - kMargin, 0);
  const int64_t y1 = std::min<int64_t>(int64_t{Y2} + kMargin, Bitmap.Height() - 1);
  if (x0 > x1 || y0 > y1) return;

  // The whole mask spans (0, 0)-(w + 2 kMargin - 1, h + 2 kMargin - 1), mask
  // pixel (x - X1 + kMargin, y - Y1 + kMargin) belonging to bitmap pixel
  // (x, y). The blur moves a value by at most its kernel's half width and
  // repeats the edge pixels of the area it blurs, so the part of the mask
  // within that reach of the pixels that change (kept inside the whole
  // mask) gives them the same values as the whole mask: a rectangle far
  // larger than the bitmap (a zoomed picture) needs no mask of its size.
  const int64_t reach = BuildGaussianKernel(kRadius).HalfWidth;
  const int64_t mx0 = std::max<int64_t>(0, x0 - X1 + kMargin - reach);
  const int64_t mx1 = std::min<int64_t>(w + 2 * kMargin - 1, x1 - X1 + kMargin + reach);
  const int64_t my0 = std::max<int64_t>(0, y0 - Y1 + kMargin - reach);
  const int64_t my1 = std::min<int64_t>(h + 2 * kMargin - 1, y1 - Y1 + kMargin + reach);
  const auto maskWidth = static_cast<int32_t>(mx1 - mx0 + 1);
  const auto maskHeight = static_cast<int32_t>(my1 - my0 + 1);
  auto clampX = [&](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -1, maskWidth)); };
  auto clampY = [&](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -1, maskHeight)); };

  std::unique_ptr<TIMBitmap> mask = TIMBitmap::CreateSized(maskWidth, maskHeight, im8g);
  mask->FillWithValue(0);
  mask->FillRectangle(clampX(kMargin - mx0), clampY(kMargin - my0), clampX(w + kMargin + kOffset - 1 - mx0),
                      clampY(h + kMargin + kOffset - 1 - my0), 255);
  GaussianBlurGray(*mask, 0, 0, maskWidth - 1, maskHeight - 1, kRadius);

  for (int64_t y = y0; y <= y1; ++y) {
    const bool rowOutside = y < Y1 || y >= Y2;
    uint8_t* row = Bitmap.ScanLine(static_cast<int32_t>(y));
    const uint8_t* maskRow = mask->RowPointer(static_cast<int32_t>(y - Y1 + kMargin - my0));
    for (int64_t x = x0; x <= x1; ++x) {
      if (!rowOutside && x >= X1 && x < X2) continue;
      const long double keep = 1.0L - maskRow[x - X1 + kMargin - mx0] / 255.0L;
      uint8_t* p = row + 3 * x;
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(ClampByte(static_cast<int32_t>(Trunc(p[c] * keep))));
    }
  }
}
