// Comparing the pixels of two 24-bit bitmaps of one size in tests.
#pragma once

#include <algorithm>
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
