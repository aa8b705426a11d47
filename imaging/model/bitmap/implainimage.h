// A bare pixel raster in memory: rows from the top, packed without padding,
// 1 bit per pixel (most significant bit leftmost) or whole bytes per pixel.
// The geometric engines work on it so their arithmetic does not depend on
// where a bitmap keeps its rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "platform/sysutils.h"

struct TPlainImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerPixel = 0;  // 1 or a multiple of 8
  std::vector<uint8_t> Pixels;

  TPlainImage() = default;
  TPlainImage(int32_t width, int32_t height, int32_t bitsPerPixel) { Allocate(width, height, bitsPerPixel); }

  size_t Stride() const { return (static_cast<size_t>(Width) * static_cast<size_t>(BitsPerPixel) + 7) / 8; }
  int32_t BytesPerPixel() const { return BitsPerPixel / 8; }
  uint8_t* Row(int32_t y) { return Pixels.data() + Stride() * static_cast<size_t>(y); }
  const uint8_t* Row(int32_t y) const { return Pixels.data() + Stride() * static_cast<size_t>(y); }
  uint8_t* At(int32_t x, int32_t y) { return Row(y) + static_cast<size_t>(x) * static_cast<size_t>(BytesPerPixel()); }
  const uint8_t* At(int32_t x, int32_t y) const {
    return Row(y) + static_cast<size_t>(x) * static_cast<size_t>(BytesPerPixel());
  }

  // Negative sizes count as 0. The pixels are zeroed. Raises EOutOfMemory
  // when the block cannot be had.
  void Allocate(int32_t width, int32_t height, int32_t bitsPerPixel) {
    Width = width < 0 ? 0 : width;
    Height = height < 0 ? 0 : height;
    BitsPerPixel = bitsPerPixel;
    const long double bytes = static_cast<long double>(Stride()) * Height;
    if (bytes > static_cast<long double>(Pixels.max_size())) throw EOutOfMemory("Out of memory");
    try {
      Pixels.assign(Stride() * static_cast<size_t>(Height), 0);
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory("Out of memory");
    }
  }

  // Every pixel of a whole-byte image set to `pixel` (BytesPerPixel bytes).
  void Fill(const uint8_t* pixel) {
    const size_t bpp = static_cast<size_t>(BytesPerPixel());
    if (Height == 0 || Width == 0 || bpp == 0) return;
    uint8_t* row0 = Row(0);
    for (int32_t x = 0; x < Width; ++x) std::memcpy(row0 + static_cast<size_t>(x) * bpp, pixel, bpp);
    for (int32_t y = 1; y < Height; ++y) std::memcpy(Row(y), row0, Stride());
  }

  bool TestBit(int32_t x, int32_t y) const { return (Row(y)[x >> 3] & (0x80 >> (x & 7))) != 0; }
  void SetBit(int32_t x, int32_t y, bool value) {
    uint8_t& b = Row(y)[x >> 3];
    if (value) {
      b = static_cast<uint8_t>(b | (0x80 >> (x & 7)));
    } else {
      b = static_cast<uint8_t>(b & ~(0x80 >> (x & 7)));
    }
  }
};

// Receives a percentage from an engine; engines document when they call it.
using TPlainPercent = std::function<void(int32_t percent)>;
