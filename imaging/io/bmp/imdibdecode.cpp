// Decoding packed DIBs into TIMBitmap and TIMDibbitmap images. Every field
// of the header is checked against the block before anything is allocated
// or read: the header size, the image size against the pixel budget, the
// masks, the colour table and every row.
#include <algorithm>
#include <cstring>
#include <limits>

#include "imaging/model/core/imarith.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imdib.h"
#include "imaging/io/bmp/imdib_layout.h"
#include "imaging/io/bmp/imdibexchange.h"
#include "imaging/model/core/imutils.h"
#include "platform/classes.h"
#include "platform/codecs/dibcore.h"
#include "platform/gdi/canvas/graphics.h"

namespace dibdetail {
namespace {

uint16_t LE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t LE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

enum class TParse { NoHeader, Bad, Ok };

int64_t SourceRowLength(int32_t width, int32_t bitCount) { return dibcore::RowBytes(width, bitCount); }

bool IsRgbBitCount(uint16_t b) { return b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32; }

TParse Parse(const uint8_t* dib, size_t size, const uint8_t* bits, size_t bitsSize, TDibView& v) {
  if (dib == nullptr || size < 40) return TParse::NoHeader;
  v.header = dib;
  v.headerBlockSize = size;
  v.headerSize = LE32(dib);
  const int32_t width = static_cast<int32_t>(LE32(dib + 4));
  const int32_t height = static_cast<int32_t>(LE32(dib + 8));
  v.bitCount = LE16(dib + 14);
  v.compression = LE32(dib + 16);
  const uint32_t clrUsed = LE32(dib + 32);
  if (v.headerSize < 40 || v.headerSize > size) return TParse::Bad;
  if (width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min()) return TParse::Bad;
  v.width = width;
  v.topDown = height < 0;
  v.height = height < 0 ? -height : height;
  if (!WithinPixelBudget(v.width, v.height)) return TParse::Bad;

  // Which layouts are decoded at all.
  const uint32_t c = v.compression;
  const bool rgb = c == kDibRgb && IsRgbBitCount(v.bitCount);
  const bool rle = (c == kDibRle8 && v.bitCount == 8) || (c == kDibRle4 && v.bitCount == 4);
  const bool fields = c == kDibBitfields && (v.bitCount == 16 || v.bitCount == 32);
  const bool yuv = IsYuvCompression(c) && v.bitCount != 1;
  if (!rgb && !rle && !fields && !yuv) return TParse::Bad;
  if (rle && v.topDown) return TParse::Bad;  // run-length data are bottom-up by definition

  // Bit-field masks: inside a header of 52 bytes or more, else right after
  // the 40-byte header.
  uint64_t tableOffset = v.headerSize;
  if (fields) {
    if (v.headerSize < 52) {
      if (size < 52) return TParse::Bad;
      tableOffset = 52;
    }
    for (int i = 0; i < 3; ++i) v.masks[i] = LE32(dib + 40 + 4 * i);
  } else if (v.bitCount == 16) {
    v.masks[0] = 0x7C00;
    v.masks[1] = 0x03E0;
    v.masks[2] = 0x001F;
  }
  // Colour table: biClrUsed entries, or the full table of an indexed depth.
  // Deeper images may carry an optional table, which the pixels follow.
  // YUV data follow the header directly.
  if (yuv) v.tableCount = 0;
  else v.tableCount = clrUsed != 0 ? clrUsed : (v.bitCount <= 8 ? (int64_t{1} << v.bitCount) : 0);
  const uint64_t tableEnd = tableOffset + 4 * static_cast<uint64_t>(v.tableCount);
  if (tableEnd > size) return TParse::Bad;
  v.table = dib + tableOffset;
  if (bits != nullptr) {
    v.data = bits;
    v.dataSize = bitsSize;
  } else {
    v.data = dib + tableEnd;
    v.dataSize = size - static_cast<size_t>(tableEnd);
  }
  // An image narrower than one macropixel has nothing to decode in any row;
  // taking it would let a header alone claim millions of empty rows.
  if (yuv && (YuvDataSize(v) < 1 || YuvDataSize(v) > static_cast<long double>(v.dataSize))) return TParse::Bad;
  // Runs and position moves let a few bytes cover many pixels, but not
  // without bound.
  if (rle && !dibcore::RlePlausible(static_cast<int64_t>(v.width) * v.height, v.dataSize, dibcore::kDibRleFloorPixels))
    return TParse::Bad;
  if (rgb || fields) {
    const int64_t rowLen = SourceRowLength(v.width, v.bitCount);
    const int64_t lastRow = (static_cast<int64_t>(v.width) * v.bitCount + 7) / 8;
    if (static_cast<long double>(rowLen) * (v.height - 1) + lastRow > static_cast<long double>(v.dataSize))
      return TParse::Bad;
  }
  return TParse::Ok;
}

TRGBQuad TableEntry(const TDibView& v, uint32_t index) {
  if (index >= static_cast<uint64_t>(v.tableCount)) return TRGBQuad{};
  const uint8_t* e = v.table + 4 * static_cast<size_t>(index);
  return TRGBQuad{e[0], e[1], e[2], e[3]};
}

void PutEntry(uint8_t* row, int32_t x, const TRGBQuad& q) {
  row[3 * x] = q.rgbBlue;
  row[3 * x + 1] = q.rgbGreen;
  row[3 * x + 2] = q.rgbRed;
}

// Uncompressed and bit-field rows. `mapMono`: a 1-bit DIB's bit becomes the
// nearer of black and white to its colour-table entry (drawing); otherwise
// the bits are copied as they stand (decoding: a set bit is white).
void DecodeRgbRows(const TDibView& v, const TRowSink& rowAt, bool mapMono) {
  const int64_t rowLen = SourceRowLength(v.width, v.bitCount);
  const int32_t w = v.width;
  // Fields narrower than 8 bits are shifted to their top bits.
  const dibcore::TChannel red(v.masks[0], dibcore::TNarrowField::Shift),
      green(v.masks[1], dibcore::TNarrowField::Shift), blue(v.masks[2], dibcore::TNarrowField::Shift);
  bool monoWhite[2] = {false, true};
  if (v.bitCount == 1 && mapMono) {
    for (uint32_t i = 0; i < 2; ++i) {
      TRGBQuad q = TableEntry(v, i);
      const int r = q.rgbRed, g = q.rgbGreen, b = q.rgbBlue;
      const int toBlack = r * r + g * g + b * b;
      const int toWhite = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
      monoWhite[i] = toWhite < toBlack;
    }
  }
  for (int32_t n = 0; n < v.height; ++n) {
    const int32_t srcRow = v.topDown ? n : v.height - 1 - n;
    const uint8_t* s = v.data + rowLen * srcRow;
    uint8_t* d = rowAt(n);
    if (!d) continue;
    switch (v.bitCount) {
      case 1:
        if (!mapMono) {
          std::memcpy(d, s, static_cast<size_t>((w + 7) / 8));
        } else {
          for (int32_t x = 0; x < w; ++x) SetBitValue(d, x, monoWhite[TestBit(s, x) ? 1 : 0]);
        }
        break;
      case 4:
        for (int32_t x = 0; x < w; ++x) {
          const uint8_t b = s[x / 2];
          PutEntry(d, x, TableEntry(v, (x & 1) ? (b & 0x0F) : (b >> 4)));
        }
        break;
      case 8:
        for (int32_t x = 0; x < w; ++x) PutEntry(d, x, TableEntry(v, s[x]));
        break;
      case 16:
        for (int32_t x = 0; x < w; ++x) {
          const uint32_t p = dibcore::Pixel16(s, x);
          d[3 * x] = blue.Get(p);
          d[3 * x + 1] = green.Get(p);
          d[3 * x + 2] = red.Get(p);
        }
        break;
      case 24:
        std::memcpy(d, s, static_cast<size_t>(w) * 3);
        break;
      case 32:
        for (int32_t x = 0; x < w; ++x) {
          if (v.compression == kDibBitfields) {
            const uint32_t p = dibcore::Pixel32(s, x);
            d[3 * x] = blue.Get(p);
            d[3 * x + 1] = green.Get(p);
            d[3 * x + 2] = red.Get(p);
          } else {
            d[3 * x] = s[4 * x];
            d[3 * x + 1] = s[4 * x + 1];
            d[3 * x + 2] = s[4 * x + 2];
          }
        }
        break;
      default:
        break;
    }
  }
}

// Run-length coded rows go through the class library's BMP loader, which
// checks every run against the image: the block is given a file header.
bool DecodeRleRows(const TDibView& v, const TRowSink& rowAt) {
  const size_t headerPart = static_cast<size_t>(v.table - v.header) + 4 * static_cast<size_t>(v.tableCount);
  const uint64_t fileSize = 14 + static_cast<uint64_t>(headerPart) + v.dataSize;
  if (fileSize > std::numeric_limits<uint32_t>::max()) return false;
  TMemoryStream stream;
  uint8_t fh[14] = {'B', 'M'};
  const uint32_t fs = static_cast<uint32_t>(fileSize), off = static_cast<uint32_t>(14 + headerPart);
  for (int i = 0; i < 4; ++i) {
    fh[2 + i] = static_cast<uint8_t>(fs >> (8 * i));
    fh[10 + i] = static_cast<uint8_t>(off >> (8 * i));
  }
  stream.WriteBuffer(fh, 14);
  stream.WriteBuffer(v.header, static_cast<int64_t>(headerPart));
  if (v.dataSize) stream.WriteBuffer(v.data, static_cast<int64_t>(v.dataSize));
  stream.SetPosition(0);
  TBitmap bmp;
  try {
    bmp.LoadFromStream(stream);
    if (bmp.Width() != v.width || bmp.Height() != v.height) return false;
    bmp.SetPixelFormat(pf24bit);
  } catch (const Exception&) {
    return false;
  }
  for (int32_t y = 0; y < v.height; ++y) {
    uint8_t* d = rowAt(y);
    if (d) std::memcpy(d, bmp.ScanLine(y), static_cast<size_t>(v.width) * 3);
  }
  return true;
}

bool DecodeInto(const TDibView& v, const TRowSink& rowAt, bool mapMono) {
  if (v.compression == kDibRle8 || v.compression == kDibRle4) return DecodeRleRows(v, rowAt);
  if (IsYuvCompression(v.compression)) return DecodeYuv(v, rowAt);
  DecodeRgbRows(v, rowAt, mapMono);
  return true;
}

}  // namespace
}  // namespace dibdetail

uint16_t DecodeDIBToBitmap(const void* dib, size_t dibSize, TIMBitmap& target, const void* bits, size_t bitsSize) {
  using namespace dibdetail;
  TDibView v;
  const TParse st = Parse(static_cast<const uint8_t*>(dib), dibSize, static_cast<const uint8_t*>(bits), bitsSize, v);
  if (st != TParse::Ok) {
    target.ReleaseImage(true);
    return st == TParse::NoHeader ? 0 : v.bitCount;
  }
  if (!target.AllocateImage(v.width, v.height, v.bitCount == 1 ? im1g : im24RGB)) return v.bitCount;
  target.FillWithValue(0);
  if (!DecodeInto(v, [&](int32_t row) { return target.RowPointer(row); }, false)) target.ReleaseImage(true);
  return v.bitCount;
}

uint16_t DecodeDIBToBitmap(TGlobalHandle& dib, TIMBitmap& target, const void* bits, size_t bitsSize) {
  const uint8_t* p = dib.Lock();
  uint16_t result = DecodeDIBToBitmap(p, p ? dib.Size() : 0, target, bits, bitsSize);
  dib.Unlock();
  return result;
}

uint16_t DrawDIBToDibbitmap(const void* dib, size_t dibSize, TIMDibbitmap& target, const void* bits,
                            size_t bitsSize) {
  using namespace dibdetail;
  TDibView v;
  const TParse st = Parse(static_cast<const uint8_t*>(dib), dibSize, static_cast<const uint8_t*>(bits), bitsSize, v);
  if (st != TParse::Ok) return st == TParse::NoHeader ? 0 : v.bitCount;
  // Decode aside first, so that a block that fails late leaves the target
  // as it was.
  TIMDibbitmap work;
  if (!work.AllocateDib(v.width, v.height, v.bitCount == 1 ? 1 : 24) || !work.Bits()) return v.bitCount;
  if (!DecodeInto(v, [&](int32_t row) { return work.RowPointer(row); }, true)) return v.bitCount;
  target.AssignFrom(&work);
  return v.bitCount;
}

uint16_t DrawDIBToDibbitmap(TGlobalHandle& dib, TIMDibbitmap& target, const void* bits, size_t bitsSize) {
  const uint8_t* p = dib.Lock();
  uint16_t result = DrawDIBToDibbitmap(p, p ? dib.Size() : 0, target, bits, bitsSize);
  dib.Unlock();
  return result;
}
