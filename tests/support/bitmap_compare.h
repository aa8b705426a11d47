// Comparing the pixels of two 24-bit bitmaps of one size in tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gdi/canvas/graphics.h"

// The largest difference of one sample between `a` and `b`.
inline int MaxDifference(const TBitmap& a, const TBitmap& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < 3 * a.Width(); ++x) worst = std::max(worst, std::abs(a.ScanLine(y)[x] - b.ScanLine(y)[x]));
  return worst;
}

// Same size and every sample equal.
inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<size_t>(3 * a.Width())) != 0) return false;
  return true;
}

// The peak signal-to-noise ratio of `b` against `a` in dB (samples of 0 to
// 255); a large number (999) for equal pixels.
inline double Psnr(const TBitmap& a, const TBitmap& b) {
  double squares = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < 3 * a.Width(); ++x) {
      const double d = a.ScanLine(y)[x] - b.ScanLine(y)[x];
      squares += d * d;
    }
  if (squares == 0) return 999;
  const double mse = squares / (3.0 * a.Width() * a.Height());
  return 10 * std::log10(255.0 * 255.0 / mse);
}
