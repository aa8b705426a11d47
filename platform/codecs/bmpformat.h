// On-disk records of the BMP file format and a bounded little-endian reader,
// shared by the bitmap and icon loaders of this folder.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codecs/pixelbudget.h"
#include "platform/sysutils.h"

namespace bmpfmt {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;

constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;
constexpr int kInfoHeaderSize = 40;

// Largest image a BMP or icon loader accepts: the pixel budget.
constexpr int64_t kMaxPixels = kMaxImagePixels;

// The fields of the info header that the loaders use, from any of its
// versions (the 12-byte core header gives width, height and bit count only).
struct InfoHeader {
  uint32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;  // negative: rows stored top-down
  uint16_t planes = 1;
  uint16_t bitCount = 0;
  uint32_t compression = BI_RGB;
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
  bool hasMasks = false;  // the masks came from the header itself
};

// Reads little-endian values from a byte block; every read outside the block
// raises EInvalidGraphic with `error` as the message, so no caller indexes the
// block with an offset it has not checked.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size, std::string error)
      : data_(data), size_(size), error_(std::move(error)) {}
  size_t Size() const { return size_; }
  size_t Pos() const { return pos_; }
  size_t Left() const { return pos_ <= size_ ? size_ - pos_ : 0; }
  void Seek(uint64_t pos) {
    if (pos > size_) Fail();
    pos_ = static_cast<size_t>(pos);
  }
  void Skip(uint64_t n) {
    if (n > Left()) Fail();
    pos_ += static_cast<size_t>(n);
  }
  uint8_t U8() {
    Need(1);
    return data_[pos_++];
  }
  uint16_t U16() {
    Need(2);
    uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    Need(4);
    uint32_t v = static_cast<uint32_t>(data_[pos_]) | (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
                 (static_cast<uint32_t>(data_[pos_ + 2]) << 16) | (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  // Address of the next `n` bytes, which must be there.
  const uint8_t* Take(uint64_t n) {
    Need(n);
    const uint8_t* p = data_ + pos_;
    pos_ += static_cast<size_t>(n);
    return p;
  }
  [[noreturn]] void Fail() const { throw EInvalidGraphic(error_); }

 private:
  void Need(uint64_t n) const {
    if (n > Left()) Fail();
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  std::string error_;
};

// The fields of an info header from its first min(size, 64) bytes, the
// rest of `bytes` zero: the one reading of the header's layout, for the
// loaders here and the imaging library's BMP reader (which takes headers of
// any size and reads missing bytes as zeros). The size field decides the
// layout: 12 bytes is the core header; masks come from headers of 52 bytes
// on, except the 64-byte OS/2 header, and alpha from 56 on.
constexpr size_t kInfoFieldBytes = 64;
InfoHeader InfoHeaderFields(const uint8_t (&bytes)[kInfoFieldBytes]);

// Reads an info header of any known size at the cursor and leaves the cursor
// after it. Raises through the cursor for unknown sizes.
InfoHeader ReadInfoHeader(Cursor& c);

// Little-endian writers for the savers.
inline void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace bmpfmt
