// The decoding core of device-independent bitmaps, shared by the class
// library's BMP and icon loaders, the imaging library's BMP file reader and
// its DIB exchange: row sizes, bit-field channels, pixel reads, and
// run-length streams with the limit on how many pixels their few bytes may
// claim. Where the callers differ on purpose, the difference is an explicit
// option here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dibcore {

// Bytes of one stored row: `width` pixels of `bits` bits, padded to 4 bytes.
constexpr int64_t RowBytes(int64_t width, int64_t bits) { return ((width * bits + 31) / 32) * 4; }

// Little-endian pixel values of 16- and 32-bit rows.
inline uint32_t Pixel16(const uint8_t* row, int64_t x) {
  return static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
}
inline uint32_t Pixel32(const uint8_t* row, int64_t x) {
  const uint8_t* p = row + 4 * x;
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// How a bit field narrower than 8 bits becomes an 8-bit value: Scale maps
// its range onto 0..255 (a 4-bit 15 gives 255, as the class library's BMP
// loader does); Shift moves it to the top bits (a 5-bit 31 gives 248, as the
// DIB exchange, the icon loader and the class library's 5-5-5 and 5-6-5
// formats do). Fields of 8 bits and more keep their top 8 bits either way.
enum class TNarrowField { Scale, Shift };

// One colour channel read through a bit-field mask. The field spans from the
// mask's lowest to its highest set bit (bits the mask leaves out inside that
// span read 0), so no value outside the field's range ever reaches the
// conversion; a zero mask reads 0.
class TChannel {
 public:
  TChannel(uint32_t mask, TNarrowField narrow);
  uint8_t Get(uint32_t value) const {
    if (mask_ == 0) return 0;
    const uint32_t x = (value & mask_) >> shift_;
    if (length_ >= 8) return static_cast<uint8_t>(x >> (length_ - 8));
    if (narrow_ == TNarrowField::Shift) return static_cast<uint8_t>(x << (8 - length_));
    return static_cast<uint8_t>(x * 255u / ((1u << length_) - 1u));
  }

 private:
  uint32_t mask_;
  int shift_ = 0;
  int length_ = 0;
  TNarrowField narrow_;
};

// Run-length streams (RLE4, RLE8) code rows bottom-up: pairs (count, value)
// repeat a value (RLE4: two alternating nibbles), (0, 0) ends a row, (0, 1)
// ends the picture, (0, 2, dx, dy) moves the position, (0, n >= 3) starts n
// literal pixels padded to a 16-bit boundary. Pixels past the row end are
// dropped.

// Where a run-length decode puts its pixels. `y` counts stored rows from the
// first one in the stream (the bottom row of a bottom-up picture); Put is
// only called inside width x height.
class TRleSink {
 public:
  virtual ~TRleSink() = default;
  virtual void Put(int32_t x, int32_t y, uint8_t index) = 0;
  // Told after each end-of-row command with the rows finished so far; false
  // ends the decode (an abort).
  virtual bool RowEnd(int32_t rowsDone) {
    (void)rowsDone;
    return true;
  }
};

enum class TRleEnd {
  Complete,  // the end-of-bitmap mark, or every row finished
  CutOff,    // the data end before both: the rows not reached keep their pixels
  Stopped,   // the sink ended the decode
};

// What becomes of a literal run the data cut short: the class library's
// loader drops it whole; the imaging library's reader shows the pixels that
// are there, since a cut-off file should show all it holds.
enum class TCutLiteral { Drop, Keep };

TRleEnd DecodeRle(const uint8_t* data, size_t size, bool rle4, int32_t width, int32_t height, TRleSink& sink,
                  TCutLiteral cutLiteral = TCutLiteral::Drop);

// The same into `bits`: `height` rows of `rowBytes` bytes, the bottom row
// first, at 4 or 8 bits a pixel; a stream that ends early leaves the rest of
// `bits` as it was. False when the stream was cut off.
bool DecodeRle(const uint8_t* data, size_t size, bool rle4, int32_t width, int32_t height, int64_t rowBytes,
               uint8_t* bits);

// A run-length stream codes at most 255 pixels per two bytes, but row ends
// and position moves let a few bytes skip whole areas; beyond a floor of
// pixels, a stream of fewer than one byte per kRlePixelsPerByte pixels is
// refused before the pixels are allocated (a one-colour picture coded in
// runs of 255 needs a byte per 128 pixels). The floors differ on purpose:
// the class library's loader takes any picture up to 2^22 pixels (4 MP), the
// DIB exchange, whose blocks come from the clipboard and video frames, only
// up to 2^16.
constexpr int64_t kRlePixelsPerByte = 4096;
constexpr int64_t kBmpRleFloorPixels = int64_t{1} << 22;
constexpr int64_t kDibRleFloorPixels = int64_t{1} << 16;
// True when `dataBytes` of run-length data may code `pixels` pixels.
constexpr bool RlePlausible(int64_t pixels, uint64_t dataBytes, int64_t floorPixels) {
  return pixels <= floorPixels || static_cast<long double>(pixels) <= static_cast<long double>(kRlePixelsPerByte) *
                                                                           static_cast<long double>(dataBytes);
}

// The rows of an uncompressed DIB handed to a blit with its bits apart
// (StretchDIBits, DrawDibDraw): 1 plane, 1, 4, 8, 16, 24 or 32 bits per
// pixel, a positive width, a height of either sign within the pixel
// budget, and |height| rows of RowBytes each inside `bitsSize` bytes.
// False when the header lies about any of them; `rowBytes` is then 0.
bool BlitRowsFit(int64_t width, int64_t height, uint32_t planes, uint32_t bitCount, uint64_t bitsSize,
                 int64_t& rowBytes);

}  // namespace dibcore
