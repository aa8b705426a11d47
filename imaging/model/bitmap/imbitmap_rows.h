// Private helpers of the TIMBitmap implementation files: row copies between
// two bitmaps with the access flags that keep temporary-file storage from
// reading rows about to be overwritten and writing back rows only read.
#pragma once

#include <algorithm>
#include <cstring>

#include "imaging/model/bitmap/imbitmap.h"

// Sets a bitmap's Access for the lifetime of the scope (1 read only, 2 write
// only).
class TAccessScope {
 public:
  TAccessScope(TIMBaseBitmap& bitmap, uint8_t access) : bitmap_(bitmap), saved_(bitmap.Access) {
    bitmap_.Access = access;
  }
  ~TAccessScope() { bitmap_.Access = saved_; }
  TAccessScope(const TAccessScope&) = delete;
  TAccessScope& operator=(const TAccessScope&) = delete;

 private:
  TIMBaseBitmap& bitmap_;
  uint8_t saved_;
};

struct TIMBitmapRows {
  // Each of the rows both images have gets the smaller of the two row
  // lengths from the source row of the same number.
  static void Copy(TIMBitmap& source, TIMBitmap& dest) {
    if (&source == &dest) return;
    TAccessScope readOnly(source, 1);
    TAccessScope writeOnly(dest, 2);
    const int32_t rows = std::min(source.height_, dest.height_);
    const size_t bytes = static_cast<size_t>(std::min(source.rowLength_, dest.rowLength_));
    for (int32_t y = 0; y < rows; ++y) {
      const uint8_t* s = source.RowPointer(y);
      uint8_t* d = dest.RowPointer(y);
      if (s && d) std::memcpy(d, s, bytes);
    }
  }
  // The first min of both palette counts entries.
  static void CopyPalette(TIMBitmap& source, TIMBitmap& dest) {
    int32_t n = std::min(source.paletteCount_, dest.paletteCount_);
    if (n > 0 && source.palette_ && dest.palette_)
      std::copy_n(source.palette_.get(), n, dest.palette_.get());
  }
  static TIMBitmap* Alpha(TIMBitmap& b) { return b.alphaChannel_.get(); }
};
