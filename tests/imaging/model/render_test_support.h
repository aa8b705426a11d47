// Helpers of the rendering, stretched-copy and raw-format tests: tiny
// bitmaps with given pixels, in memory or in a temporary file, and pixel
// reads that say where they look.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"

namespace rendertest {

inline std::unique_ptr<TIMBitmap> New(int32_t w, int32_t h, TIMPixelFormatKind f, bool inFile = false) {
  auto b = std::make_unique<TIMBitmap>();
  b->FileStorageThreshold = inFile ? 0 : std::numeric_limits<int64_t>::max();
  b->AllocateImage(w, h, f);
  return b;
}

// An im24RGB image of one colour (blue, green, red).
inline std::unique_ptr<TIMBitmap> Canvas(int32_t w, int32_t h, TIMRGB c, bool inFile = false) {
  auto b = New(w, h, im24RGB, inFile);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b->SetPixel24(x, y, c);
  b->ReleaseMappedRows();
  return b;
}

// Sets row y from raw bytes.
inline void SetRow(TIMBitmap& b, int32_t y, std::initializer_list<uint8_t> bytes) {
  std::memcpy(b.RowPointer(y), bytes.begin(), bytes.size());
  b.ReleaseMappedRows();
}

inline TIMRGB At(TIMBitmap& b, int32_t x, int32_t y) {
  TIMRGB c = b.GetPixel24(x, y);
  b.ReleaseMappedRows();
  return c;
}

inline TIMRGB Gray(uint8_t v) { return TIMRGB{v, v, v}; }

// A 2 x 2 im24RGB image of the grays 0, 100 (top row) and 200, 50.
inline std::unique_ptr<TIMBitmap> FourGrays() {
  auto b = New(2, 2, im24RGB);
  b->SetPixel24(0, 0, Gray(0));
  b->SetPixel24(1, 0, Gray(100));
  b->SetPixel24(0, 1, Gray(200));
  b->SetPixel24(1, 1, Gray(50));
  return b;
}

// All pixels of an im24RGB image, rows from the top.
inline std::vector<TIMRGB> AllPixels(TIMBitmap& b) {
  std::vector<TIMRGB> out;
  for (int32_t y = 0; y < b.GetHeight(); ++y)
    for (int32_t x = 0; x < b.GetWidth(); ++x) out.push_back(b.GetPixel24(x, y));
  b.ReleaseMappedRows();
  return out;
}

// Every row's pixel bytes (without alignment bytes), rows from the top.
inline std::vector<uint8_t> PixelBytes(TIMBitmap& b) {
  std::vector<uint8_t> out;
  const size_t n = (static_cast<size_t>(b.GetWidth()) * static_cast<size_t>(b.GetBitsPerPixel()) + 7) / 8;
  for (int32_t y = 0; y < b.GetHeight(); ++y) {
    const uint8_t* row = b.RowPointer(y);
    out.insert(out.end(), row, row + n);
  }
  b.ReleaseMappedRows();
  return out;
}

}  // namespace rendertest
