#include "platform/gdi/dibcore.h"

#include <bit>

#include "platform/pixelbudget.h"

namespace dibcore {

TChannel::TChannel(uint32_t mask, TNarrowField narrow) : mask_(mask), narrow_(narrow) {
  if (mask == 0) return;
  shift_ = std::countr_zero(mask);
  length_ = 32 - std::countl_zero(mask) - shift_;
}

bool DecodeRle(const uint8_t* data, size_t size, bool rle4, int32_t width, int32_t height, int64_t rowBytes,
               uint8_t* bits) {
  size_t pos = 0;
  auto left = [&] { return size - pos; };
  int64_t x = 0, y = 0;
  auto put = [&](uint8_t v) {
    if (x >= 0 && x < width && y >= 0 && y < height) {
      uint8_t* row = bits + rowBytes * y;
      if (rle4) {
        if (x & 1) row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | (v & 0x0F));
        else row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | (v << 4));
      } else {
        row[x] = v;
      }
    }
    ++x;
  };
  while (left() >= 2 && y < height) {
    const uint8_t n = data[pos++];
    const uint8_t v = data[pos++];
    if (n > 0) {
      for (int k = 0; k < n && x < width; ++k) put(rle4 ? ((k & 1) ? (v & 0x0F) : (v >> 4)) : v);
      continue;
    }
    if (v == 0) {
      x = 0;
      ++y;
    } else if (v == 1) {
      return true;
    } else if (v == 2) {
      if (left() < 2) return false;
      x += data[pos++];
      y += data[pos++];
    } else {
      const size_t count = rle4 ? (v + 1u) / 2u : v;
      if (left() < count) return false;
      const uint8_t* p = data + pos;
      pos += count;
      for (int k = 0; k < v; ++k) put(rle4 ? ((k & 1) ? (p[k >> 1] & 0x0F) : (p[k >> 1] >> 4)) : p[k]);
      if ((count & 1u) != 0 && left() > 0) ++pos;  // the pad to 16 bits
    }
  }
  return y >= height;
}

bool BlitRowsFit(int64_t width, int64_t height, uint32_t planes, uint32_t bitCount, uint64_t bitsSize,
                 int64_t& rowBytes) {
  rowBytes = 0;
  if (planes != 1 || width <= 0 || height == 0 || height < -(int64_t{1} << 31)) return false;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return false;
  const int64_t rows = height < 0 ? -height : height;
  if (!WithinPixelBudget(width, rows)) return false;
  const int64_t row = RowBytes(width, bitCount);
  // Both factors are within the budget, so the product fits 64 bits.
  if (static_cast<uint64_t>(row) * static_cast<uint64_t>(rows) > bitsSize) return false;
  rowBytes = row;
  return true;
}

}  // namespace dibcore
