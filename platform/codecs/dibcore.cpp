#include "platform/codecs/dibcore.h"

#include <algorithm>
#include <bit>

#include "platform/codecs/pixelbudget.h"

namespace dibcore {

TChannel::TChannel(uint32_t mask, TNarrowField narrow) : mask_(mask), narrow_(narrow) {
  if (mask == 0) return;
  shift_ = std::countr_zero(mask);
  length_ = 32 - std::countl_zero(mask) - shift_;
}

TRleEnd DecodeRle(const uint8_t* data, size_t size, bool rle4, int32_t width, int32_t height, TRleSink& sink,
                  TCutLiteral cutLiteral) {
  size_t pos = 0;
  auto left = [&] { return size - pos; };
  int64_t x = 0, y = 0;
  auto put = [&](uint8_t v) {
    if (x >= 0 && x < width && y >= 0 && y < height)
      sink.Put(static_cast<int32_t>(x), static_cast<int32_t>(y), rle4 ? static_cast<uint8_t>(v & 0x0F) : v);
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
      if (!sink.RowEnd(static_cast<int32_t>(std::min<int64_t>(y, height)))) return TRleEnd::Stopped;
    } else if (v == 1) {
      return TRleEnd::Complete;
    } else if (v == 2) {
      if (left() < 2) return TRleEnd::CutOff;
      x += data[pos++];
      y += data[pos++];
    } else {
      const size_t count = rle4 ? (v + 1u) / 2u : v;
      if (left() < count) {
        if (cutLiteral == TCutLiteral::Keep) {
          const uint8_t* p = data + pos;
          for (size_t k = 0; k < v && (rle4 ? k >> 1 : k) < left(); ++k)
            put(rle4 ? ((k & 1) ? (p[k >> 1] & 0x0F) : (p[k >> 1] >> 4)) : p[k]);
        }
        return TRleEnd::CutOff;
      }
      const uint8_t* p = data + pos;
      pos += count;
      for (int k = 0; k < v; ++k) put(rle4 ? ((k & 1) ? (p[k >> 1] & 0x0F) : (p[k >> 1] >> 4)) : p[k]);
      if ((count & 1u) != 0 && left() > 0) ++pos;  // the pad to 16 bits
    }
  }
  return y >= height ? TRleEnd::Complete : TRleEnd::CutOff;
}

bool DecodeRle(const uint8_t* data, size_t size, bool rle4, int32_t width, int32_t height, int64_t rowBytes,
               uint8_t* bits) {
  // Packs the indices into stored rows of 4 or 8 bits a pixel.
  class TPackedRows : public TRleSink {
   public:
    TPackedRows(bool rle4, int64_t rowBytes, uint8_t* bits) : rle4_(rle4), rowBytes_(rowBytes), bits_(bits) {}
    void Put(int32_t x, int32_t y, uint8_t v) override {
      uint8_t* row = bits_ + rowBytes_ * y;
      if (!rle4_) {
        row[x] = v;
      } else if (x & 1) {
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0xF0) | v);
      } else {
        row[x >> 1] = static_cast<uint8_t>((row[x >> 1] & 0x0F) | (v << 4));
      }
    }

   private:
    bool rle4_;
    int64_t rowBytes_;
    uint8_t* bits_;
  } sink(rle4, rowBytes, bits);
  return DecodeRle(data, size, rle4, width, height, sink) != TRleEnd::CutOff;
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
