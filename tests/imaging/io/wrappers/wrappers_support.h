// Shared pieces of the load/save wrapper tests: a component whose LZW
// coders are installed, and pixel comparison.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "imaging/io/gif/giflzw.h"
#include "imaging/io/imagingio.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/tiff/tifflzw.h"
#include "tests/imaging/io/codec_test_support.h"

namespace wraptest {

inline void InstallCoders() {
  InstallDefaultLzwCoders(&TiffLzwDecompress, &TiffLzwCompress, &GifLzwDecode, &GifLzwEncode);
}

// The channel differences of two images of the same size, pixel by pixel;
// false when the sizes differ.
inline bool ForEachDifference(TIMBitmap& a, TIMBitmap& b, const std::function<void(int, int, int)>& fn) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x) {
      const TIMRGB p = a.GetPixelAsRGB(x, y), q = b.GetPixelAsRGB(x, y);
      fn(std::abs(p.Red - q.Red), std::abs(p.Green - q.Green), std::abs(p.Blue - q.Blue));
    }
  return true;
}

// Largest channel difference, or 999 when the sizes differ.
inline int MaxDifference(TIMBitmap& a, TIMBitmap& b) {
  int worst = 0;
  const bool same = ForEachDifference(a, b, [&](int r, int g, int bl) { worst = std::max({worst, r, g, bl}); });
  return same ? worst : 999;
}

// Mean channel difference (chroma subsampling moves single edge pixels a
// long way; the mean says whether the picture came back).
inline double MeanDifference(TIMBitmap& a, TIMBitmap& b) {
  double sum = 0;
  if (!ForEachDifference(a, b, [&](int r, int g, int bl) { sum += r + g + bl; })) return 999;
  return sum / (3.0 * a.Width() * a.Height());
}

// Exact for lossless formats; a small mean difference for lossy ones.
inline void ExpectSamePicture(TIMBitmap& expected, TIMBitmap& actual, bool lossy) {
  if (lossy)
    EXPECT_LE(MeanDifference(expected, actual), 8.0);
  else
    EXPECT_EQ(MaxDifference(expected, actual), 0);
}

}  // namespace wraptest
