// Reading and writing BMP file images for TBitmap.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "platform/gdi/canvas/bmpdamage.h"
#include "platform/gdi/canvas/readfailure.h"
#include "platform/codecs/bmpformat.h"
#include "platform/codecs/dibcore.h"
#include "platform/gdi/canvas/graphics.h"

namespace bmpfmt {

InfoHeader InfoHeaderFields(const uint8_t (&bytes)[kInfoFieldBytes]) {
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
  };
  InfoHeader h;
  h.size = u32(0);
  if (h.size == kCoreHeaderSize) {
    h.width = u16(4);
    h.height = u16(6);
    h.planes = u16(8);
    h.bitCount = u16(10);
    return h;
  }
  h.width = static_cast<int32_t>(u32(4));
  h.height = static_cast<int32_t>(u32(8));
  h.planes = u16(12);
  h.bitCount = u16(14);
  h.compression = u32(16);
  h.sizeImage = u32(20);
  h.xPelsPerMeter = static_cast<int32_t>(u32(24));
  h.yPelsPerMeter = static_cast<int32_t>(u32(28));
  h.clrUsed = u32(32);
  // 36: important colours, of no use to any reader here.
  if (h.size >= 52 && h.size != 64) {
    h.redMask = u32(40);
    h.greenMask = u32(44);
    h.blueMask = u32(48);
    h.hasMasks = true;
    if (h.size >= 56) h.alphaMask = u32(52);
  }
  return h;
}

InfoHeader ReadInfoHeader(Cursor& c) {
  const size_t start = c.Pos();
  const uint32_t size = c.U32();
  // 12: the core header; 40: the common header; 52 and 56 add the colour
  // masks; 64 is the OS/2 2.x header; 108 and 124 are the version 4 and 5
  // headers.
  if (size != kCoreHeaderSize && size != 40 && size != 52 && size != 56 && size != 64 && size != 108 && size != 124)
    c.Fail();
  c.Seek(start);
  const uint8_t* p = c.Take(size);
  uint8_t bytes[kInfoFieldBytes] = {};
  std::memcpy(bytes, p, std::min<size_t>(size, kInfoFieldBytes));
  const InfoHeader h = InfoHeaderFields(bytes);
  // OS/2 2.x headers use compression 3 and 4 for Huffman and RLE24, which no
  // reader here decodes.
  if (h.size == 64 && (h.compression == 3 || h.compression == 4)) c.Fail();
  return h;
}

}  // namespace bmpfmt

namespace {
using namespace bmpfmt;

const char kInvalidBitmap[] = "Bitmap image is not valid";

uint32_t TotalBytes(int64_t v) {
  if (v < 0 || v > std::numeric_limits<uint32_t>::max()) throw EInvalidGraphic("Bitmap image is too large");
  return static_cast<uint32_t>(v);
}
}  // namespace

// Gives the loader access to the private storage of a bitmap it fills.
struct TBitmapAccess {
  static void Fill(TBitmap& b, int32_t w, int32_t h, TPixelFormat f, std::vector<TRGBQuad> table) {
    b.pixelFormat_ = f;
    b.colorTable_.clear();
    b.Reallocate(w, h, f, false);
    if (!table.empty()) b.colorTable_ = std::move(table);
  }
  static uint8_t* StorageRow(TBitmap& b, int32_t storageIndex) { return b.bits_.data() + b.rowBytes_ * storageIndex; }
  static uint8_t* Bits(TBitmap& b) { return b.bits_.data(); }
  static void Take(TBitmap& into, TBitmap& from) {
    into.width_ = from.width_;
    into.height_ = from.height_;
    into.pixelFormat_ = from.pixelFormat_;
    into.rowBytes_ = from.rowBytes_;
    into.bits_.swap(from.bits_);
    into.colorTable_.swap(from.colorTable_);
  }
};

namespace {
thread_local std::string lastLoadDamage;
}  // namespace

const std::string& LastBitmapLoadDamage() { return lastLoadDamage; }

void TBitmap::LoadFromStream(TStream& stream) try {
  lastLoadDamage.clear();
  int64_t pos = stream.GetPosition();
  int64_t avail = stream.GetSize() - pos;
  if (avail <= 0) {
    FreeImage();
    return;
  }
  // First the headers, the masks and the largest colour table they can have.
  constexpr int64_t kHeadMax = kFileHeaderSize + 124 + 12 + 256 * 4;
  std::vector<uint8_t> head(static_cast<size_t>(std::min(avail, kHeadMax)));
  stream.ReadBuffer(head.data(), static_cast<int64_t>(head.size()));
  Cursor c(head.data(), head.size(), kInvalidBitmap);
  if (c.U16() != 0x4D42) c.Fail();  // "BM"
  c.U32();                          // file size: often wrong in files, never trusted
  c.U32();
  uint32_t offBits = c.U32();
  InfoHeader h = ReadInfoHeader(c);
  const bool core = h.size == kCoreHeaderSize;

  if (h.width < 1 || h.height == 0 || h.height == std::numeric_limits<int32_t>::min()) c.Fail();
  const bool topDown = h.height < 0;
  const int32_t width = h.width;
  const int32_t height = topDown ? -h.height : h.height;
  const int bits = h.bitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) c.Fail();
  if (core && bits == 16) c.Fail();
  switch (h.compression) {
    case BI_RGB: break;
    case BI_RLE8: if (bits != 8 || topDown) c.Fail(); break;
    case BI_RLE4: if (bits != 4 || topDown) c.Fail(); break;
    case BI_BITFIELDS: if (bits != 16 && bits != 32) c.Fail(); break;
    default: c.Fail();
  }
  if (static_cast<int64_t>(width) * height > kMaxPixels) c.Fail();
  if (static_cast<int64_t>(width) * bits >= (int64_t{1} << 31)) c.Fail();

  uint32_t rMask = 0, gMask = 0, bMask = 0;
  if (h.compression == BI_BITFIELDS) {
    if (!h.hasMasks) {
      h.redMask = c.U32();
      h.greenMask = c.U32();
      h.blueMask = c.U32();
    }
    rMask = h.redMask;
    gMask = h.greenMask;
    bMask = h.blueMask;
  } else if (bits == 16) {
    rMask = 0x7C00, gMask = 0x03E0, bMask = 0x001F;
  } else if (bits == 32) {
    rMask = 0xFF0000, gMask = 0xFF00, bMask = 0xFF;
  }

  // Colour table: clrUsed entries (all 2^bits when 0) of 4 bytes, or of 3
  // bytes after a core header. More entries than the depth can index are
  // stored in some files; only the indexable ones are kept.
  std::vector<TRGBQuad> table;
  uint64_t tableEntries = 0;
  if (bits <= 8) tableEntries = (h.clrUsed == 0 || core) ? (1u << bits) : h.clrUsed;
  else tableEntries = h.clrUsed;
  const uint64_t entrySize = core ? 3 : 4;
  const uint64_t tableStart = c.Pos();
  const uint64_t tableBytes = tableEntries * entrySize;
  if (tableStart + tableBytes > static_cast<uint64_t>(avail) && (bits <= 8 || offBits == 0)) c.Fail();
  if (bits <= 8) {
    uint64_t keep = std::min<uint64_t>(tableEntries, 1u << bits);
    for (uint64_t i = 0; i < keep; ++i) {
      TRGBQuad q;
      q.rgbBlue = c.U8();
      q.rgbGreen = c.U8();
      q.rgbRed = c.U8();
      if (!core) c.U8();
      table.push_back(q);
    }
  }

  // Pixel data: where the file header says, else right after the table.
  const uint64_t headersEnd = static_cast<uint64_t>(kFileHeaderSize) + h.size;
  uint64_t dataOffset = offBits != 0 ? offBits : tableStart + tableBytes;
  if (dataOffset < headersEnd || dataOffset > static_cast<uint64_t>(avail)) c.Fail();
  const uint64_t dataAvail = static_cast<uint64_t>(avail) - dataOffset;
  const int64_t rowBytes = dibcore::RowBytes(width, bits);
  const bool rle = h.compression == BI_RLE8 || h.compression == BI_RLE4;
  uint64_t dataLen = 0;
  if (rle) {
    dataLen = (h.sizeImage > 0 && h.sizeImage <= dataAvail) ? h.sizeImage : dataAvail;
    // A tiny stream claiming a huge picture is refused before its pixels
    // are allocated.
    if (!dibcore::RlePlausible(static_cast<int64_t>(width) * height, dataLen, dibcore::kBmpRleFloorPixels)) c.Fail();
  } else {
    dataLen = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height);
    if (dataLen > dataAvail) c.Fail();
  }

  // Then the pixel data itself, read straight from the stream.
  std::vector<uint8_t> data;
  try {
    data.resize(static_cast<size_t>(dataLen));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
  stream.Seek(pos + static_cast<int64_t>(dataOffset), TSeekOrigin::soBeginning);
  stream.ReadBuffer(data.data(), static_cast<int64_t>(dataLen));

  TPixelFormat format = pf24bit;
  bool raw = true;  // rows copied as they are stored
  switch (bits) {
    case 1: format = pf1bit; break;
    case 4: format = pf4bit; break;
    case 8: format = pf8bit; break;
    case 16:
      if (rMask == 0x7C00 && gMask == 0x03E0 && bMask == 0x001F) format = pf15bit;
      else if (rMask == 0xF800 && gMask == 0x07E0 && bMask == 0x001F) format = pf16bit;
      else format = pf24bit, raw = false;
      break;
    case 24: format = pf24bit; break;
    case 32:
      format = pf32bit;
      raw = rMask == 0xFF0000 && gMask == 0xFF00 && bMask == 0xFF;
      break;
  }

  TBitmap tmp;
  TBitmapAccess::Fill(tmp, width, height, format, bits <= 8 ? table : std::vector<TRGBQuad>{});
  bool cutOff = false;
  if (rle) {
    cutOff = !dibcore::DecodeRle(data.data(), data.size(), h.compression == BI_RLE4, width, height, tmp.rowBytes_,
                                 TBitmapAccess::Bits(tmp));
  } else {
    // Fields narrower than 8 bits are scaled to 0..255 (the 5-5-5 and 5-6-5
    // layouts are kept as they are, above, and shifted when converted).
    const dibcore::TChannel cr(rMask, dibcore::TNarrowField::Scale), cg(gMask, dibcore::TNarrowField::Scale),
        cb(bMask, dibcore::TNarrowField::Scale);
    const int outBytes = format == pf32bit ? 4 : 3;
    for (int32_t i = 0; i < height; ++i) {
      // File row i is the bottom row of a bottom-up image; storage is bottom-up too.
      int32_t storageIndex = topDown ? height - 1 - i : i;
      const uint8_t* src = data.data() + static_cast<size_t>(rowBytes) * static_cast<size_t>(i);
      uint8_t* dst = TBitmapAccess::StorageRow(tmp, storageIndex);
      if (raw) {
        std::memcpy(dst, src, static_cast<size_t>(rowBytes));
        continue;
      }
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t v = bits == 16 ? dibcore::Pixel16(src, x) : dibcore::Pixel32(src, x);
        uint8_t* p = dst + static_cast<int64_t>(x) * outBytes;
        p[0] = cb.Get(v);
        p[1] = cg.Get(v);
        p[2] = cr.Get(v);
      }
    }
  }
  TBitmapAccess::Take(*this, tmp);
  if (cutOff) lastLoadDamage = "run-length data end before the picture does; the rest is blank";
  stream.Seek(pos + static_cast<int64_t>(dataOffset + dataLen), TSeekOrigin::soBeginning);
} catch (const EGraphicReadError&) {
  throw;
} catch (const EInvalidGraphic& e) {
  // Every other refusal of the loader means the bytes are no sound BMP file.
  throw EGraphicReadError(e.Message(), TGraphicReadFailure{"BMP", kReadTagInvalid, {}, {}});
}

void TBitmap::SaveToStream(TStream& stream) const {
  if (Empty()) return;
  const int bits = PixelFormatStorageBits(pixelFormat_);
  const bool fields = pixelFormat_ == pf16bit;
  const uint32_t entries = bits <= 8 ? static_cast<uint32_t>(colorTable_.size()) : 0;
  const uint32_t offBits = static_cast<uint32_t>(kFileHeaderSize + kInfoHeaderSize + (fields ? 12 : 0) + entries * 4);
  const uint32_t imageSize = TotalBytes(rowBytes_ * height_);
  const uint32_t fileSize = TotalBytes(static_cast<int64_t>(offBits) + imageSize);
  std::vector<uint8_t> head;
  head.reserve(offBits);
  PutU16(head, 0x4D42);
  PutU32(head, fileSize);
  PutU32(head, 0);
  PutU32(head, offBits);
  PutU32(head, kInfoHeaderSize);
  PutU32(head, static_cast<uint32_t>(width_));
  PutU32(head, static_cast<uint32_t>(height_));
  PutU16(head, 1);
  PutU16(head, static_cast<uint16_t>(bits));
  PutU32(head, fields ? BI_BITFIELDS : BI_RGB);
  PutU32(head, imageSize);
  PutU32(head, 0);
  PutU32(head, 0);
  PutU32(head, bits <= 8 && entries != (1u << bits) ? entries : 0);
  PutU32(head, 0);
  if (fields) {
    PutU32(head, 0xF800);
    PutU32(head, 0x07E0);
    PutU32(head, 0x001F);
  }
  for (uint32_t i = 0; i < entries; ++i) {
    const TRGBQuad& q = colorTable_[i];
    head.push_back(q.rgbBlue);
    head.push_back(q.rgbGreen);
    head.push_back(q.rgbRed);
    head.push_back(0);
  }
  stream.WriteBuffer(head.data(), static_cast<int64_t>(head.size()));
  // Storage is bottom-up like the file, so the rows go out in one piece.
  stream.WriteBuffer(bits_.data(), static_cast<int64_t>(imageSize));
}
