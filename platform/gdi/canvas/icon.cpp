#include "platform/gdi/canvas/icon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/codecs/bmpformat.h"
#include "platform/gdi/canvas/readfailure.h"
#include "platform/codecs/dibcore.h"

namespace {
using namespace bmpfmt;

const char kInvalidIcon[] = "Icon image is not valid";
constexpr int kStandardIconSize = 32;

struct DecodedImage {
  int32_t width = 0, height = 0;
  int bits = 0;
  bool alpha = false;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask;
};

bool IsPng(const uint8_t* p, size_t n) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return n >= 8 && std::memcmp(p, sig, 8) == 0;
}

// One icon image: an info header whose height counts the colour rows and the
// mask rows together, the colour table, the colour (XOR) rows and the 1-bit
// AND mask rows, both bottom-up.
DecodedImage DecodeIconImage(const uint8_t* data, size_t size) {
  Cursor c(data, size, kInvalidIcon);
  InfoHeader h = ReadInfoHeader(c);
  if (h.compression != BI_RGB) c.Fail();
  if (h.width < 1 || h.height < 2) c.Fail();
  const int bits = h.bitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) c.Fail();
  DecodedImage img;
  img.width = h.width;
  img.height = h.height / 2;
  img.bits = bits;
  if (static_cast<int64_t>(img.width) * img.height > kMaxPixels) c.Fail();
  if (static_cast<int64_t>(img.width) * bits >= (int64_t{1} << 31)) c.Fail();

  std::vector<uint32_t> table;
  if (bits <= 8) {
    uint64_t entries = (h.clrUsed == 0 || h.size == kCoreHeaderSize) ? (1u << bits) : h.clrUsed;
    uint64_t entrySize = h.size == kCoreHeaderSize ? 3 : 4;
    if (entries * entrySize > c.Left()) c.Fail();
    for (uint64_t i = 0; i < entries; ++i) {
      uint32_t b = c.U8(), g = c.U8(), r = c.U8();
      if (entrySize == 4) c.U8();
      if (i < (1u << bits)) table.push_back((r << 16) | (g << 8) | b);
    }
  }
  const int64_t colorRow = dibcore::RowBytes(img.width, bits);
  const int64_t maskRow = dibcore::RowBytes(img.width, 1);
  // The 16-bit layout is 5-5-5, each field shifted to its top bits.
  const dibcore::TChannel red(0x7C00, dibcore::TNarrowField::Shift), green(0x03E0, dibcore::TNarrowField::Shift),
      blue(0x001F, dibcore::TNarrowField::Shift);
  const uint64_t colorBytes = static_cast<uint64_t>(colorRow) * static_cast<uint64_t>(img.height);
  const uint64_t maskBytes = static_cast<uint64_t>(maskRow) * static_cast<uint64_t>(img.height);
  const uint8_t* colors = c.Take(colorBytes);
  // Some 32-bit icons leave the mask out and rely on their alpha channel.
  const uint8_t* masks = nullptr;
  if (c.Left() >= maskBytes) masks = c.Take(maskBytes);
  else if (bits != 32) c.Fail();

  size_t count = static_cast<size_t>(img.width) * static_cast<size_t>(img.height);
  img.pixels.assign(count, 0);
  img.mask.assign(count, 0);
  for (int32_t y = 0; y < img.height; ++y) {
    const uint8_t* row = colors + colorRow * (img.height - 1 - y);
    const uint8_t* mrow = masks ? masks + maskRow * (img.height - 1 - y) : nullptr;
    for (int32_t x = 0; x < img.width; ++x) {
      uint32_t v = 0;
      switch (bits) {
        case 1:
        case 4:
        case 8: {
          uint32_t index = bits == 8 ? row[x]
                           : bits == 4 ? ((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4))
                                       : ((row[x >> 3] >> (7 - (x & 7))) & 1u);
          v = index < table.size() ? table[index] : 0;
          break;
        }
        case 16: {
          const uint32_t w = dibcore::Pixel16(row, x);
          v = (uint32_t{red.Get(w)} << 16) | (uint32_t{green.Get(w)} << 8) | blue.Get(w);
          break;
        }
        case 24: {
          const uint8_t* p = row + 3 * static_cast<int64_t>(x);
          v = static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
          break;
        }
        case 32: {
          v = dibcore::Pixel32(row, x);
          if ((v >> 24) != 0) img.alpha = true;
          break;
        }
      }
      size_t i = static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x);
      img.pixels[i] = v;
      img.mask[i] = mrow ? static_cast<uint8_t>((mrow[x >> 3] >> (7 - (x & 7))) & 1u) : 0;
    }
  }
  return img;
}
}  // namespace

TIconDirEntry IconDirEntry(const uint8_t (&bytes)[kIconDirEntrySize]) {
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at)) | (static_cast<uint32_t>(u16(at + 2)) << 16); };
  return TIconDirEntry{bytes[0], bytes[1], bytes[2], bytes[3], u16(4), u16(6), u32(8), u32(12)};
}

void TIcon::LoadFromStream(TStream& stream) try {
  int64_t pos = stream.GetPosition();
  int64_t avail = stream.GetSize() - pos;
  if (avail < 6) throw EInvalidGraphic(kInvalidIcon);
  uint8_t dirHead[6];
  stream.ReadBuffer(dirHead, 6);
  Cursor hc(dirHead, 6, kInvalidIcon);
  uint16_t reserved = hc.U16(), type = hc.U16(), count = hc.U16();
  if (reserved != 0 || type != 1 || count == 0) hc.Fail();
  if (6 + 16 * static_cast<int64_t>(count) > avail) hc.Fail();
  std::vector<uint8_t> dir(16 * static_cast<size_t>(count));
  stream.ReadBuffer(dir.data(), static_cast<int64_t>(dir.size()));
  Cursor dc(dir.data(), dir.size(), kInvalidIcon);
  struct Entry {
    uint32_t bytes, offset;
  };
  std::vector<Entry> entries;
  uint64_t end = 6 + dir.size();
  for (int i = 0; i < count; ++i) {
    uint8_t raw[kIconDirEntrySize];
    std::memcpy(raw, dc.Take(kIconDirEntrySize), sizeof raw);
    // Only where the image lies is taken: its own header gives its size and depth.
    const TIconDirEntry entry = IconDirEntry(raw);
    Entry e{entry.DataSize, entry.Offset};
    uint64_t last = static_cast<uint64_t>(e.offset) + e.bytes;
    if (e.bytes == 0 || e.offset < 6 + dir.size() || last > static_cast<uint64_t>(avail)) dc.Fail();
    end = std::max(end, last);
    entries.push_back(e);
  }
  std::vector<uint8_t> data(static_cast<size_t>(end));
  stream.Seek(pos, TSeekOrigin::soBeginning);
  stream.ReadBuffer(data.data(), static_cast<int64_t>(end));

  DecodedImage best;
  bool found = false;
  auto distance = [](const DecodedImage& d) {
    return std::abs(d.width - kStandardIconSize) + std::abs(d.height - kStandardIconSize);
  };
  for (const Entry& e : entries) {
    const uint8_t* p = data.data() + e.offset;
    if (IsPng(p, e.bytes)) continue;
    DecodedImage img = DecodeIconImage(p, e.bytes);
    if (!found || distance(img) < distance(best) || (distance(img) == distance(best) && img.bits > best.bits)) {
      best = std::move(img);
      found = true;
    }
  }
  if (!found) throw EInvalidGraphic(kInvalidIcon);
  width_ = best.width;
  height_ = best.height;
  bitCount_ = best.bits;
  hasAlpha_ = best.alpha;
  pixels_.swap(best.pixels);
  mask_.swap(best.mask);
  stream.Seek(pos + static_cast<int64_t>(end), TSeekOrigin::soBeginning);
} catch (const EGraphicReadError&) {
  throw;
} catch (const EInvalidGraphic& e) {
  // Every other refusal of the loader means the bytes are no sound ICO file.
  throw EGraphicReadError(e.Message(), TGraphicReadFailure{"ICO", kReadTagInvalid, {}, {}});
}

void TIcon::SaveToStream(TStream& stream) const {
  if (Empty()) return;
  const uint64_t colorRow = static_cast<uint64_t>(width_) * 4;
  const uint64_t maskRow = ((static_cast<uint64_t>(width_) + 31) / 32) * 4;
  const uint64_t imageBytes = 40 + (colorRow + maskRow) * static_cast<uint64_t>(height_);
  if (imageBytes > 0xFFFFFFFFull - 22 || static_cast<int64_t>(height_) * 2 > 0x7FFFFFFF)
    throw EInvalidGraphic("Icon image is too large");
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(22 + imageBytes));
  PutU16(out, 0);
  PutU16(out, 1);
  PutU16(out, 1);
  out.push_back(static_cast<uint8_t>(width_ < 256 ? width_ : 0));
  out.push_back(static_cast<uint8_t>(height_ < 256 ? height_ : 0));
  out.push_back(0);
  out.push_back(0);
  PutU16(out, 1);
  PutU16(out, 32);
  PutU32(out, static_cast<uint32_t>(imageBytes));
  PutU32(out, 22);
  PutU32(out, 40);
  PutU32(out, static_cast<uint32_t>(width_));
  PutU32(out, static_cast<uint32_t>(height_ * 2));
  PutU16(out, 1);
  PutU16(out, 32);
  PutU32(out, BI_RGB);
  PutU32(out, static_cast<uint32_t>(imageBytes - 40));
  for (int i = 0; i < 4; ++i) PutU32(out, 0);
  for (int32_t y = height_ - 1; y >= 0; --y)
    for (int32_t x = 0; x < width_; ++x) {
      uint32_t v = pixels_[Index(x, y)];
      // Without an alpha channel the mask decides: opaque where it is clear.
      uint8_t a = hasAlpha_ ? static_cast<uint8_t>(v >> 24) : (mask_[Index(x, y)] ? 0 : 255);
      PutU32(out, (v & 0xFFFFFF) | (static_cast<uint32_t>(a) << 24));
    }
  for (int32_t y = height_ - 1; y >= 0; --y) {
    std::vector<uint8_t> row(static_cast<size_t>(maskRow), 0);
    for (int32_t x = 0; x < width_; ++x)
      if (mask_[Index(x, y)]) row[static_cast<size_t>(x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    out.insert(out.end(), row.begin(), row.end());
  }
  stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) const {
  if (Empty()) return;
  TBitmap& dst = canvas.Bitmap();
  int32_t rw = rect.Width(), rh = rect.Height();
  if (rw <= 0 || rh <= 0) return;
  int32_t x0 = std::max(rect.Left, 0), x1 = std::min(rect.Right, dst.Width());
  int32_t y0 = std::max(rect.Top, 0), y1 = std::min(rect.Bottom, dst.Height());
  for (int32_t y = y0; y < y1; ++y) {
    auto sy = static_cast<int32_t>(static_cast<int64_t>(y - rect.Top) * height_ / rh);
    for (int32_t x = x0; x < x1; ++x) {
      if (!canvas.PtVisible(x, y)) continue;
      auto sx = static_cast<int32_t>(static_cast<int64_t>(x - rect.Left) * width_ / rw);
      uint32_t v = pixels_[Index(sx, sy)];
      uint32_t src = v & 0xFFFFFF;  // 0x00RRGGBB
      TColor srcColor = RGB(static_cast<uint8_t>(src >> 16), static_cast<uint8_t>(src >> 8), static_cast<uint8_t>(src));
      if (hasAlpha_) {
        uint32_t a = v >> 24;
        if (a == 255) {
          dst.SetPixelColor(x, y, srcColor);
        } else if (a != 0) {
          TColor d = dst.GetPixelColor(x, y);
          auto mix = [a](uint32_t s, uint32_t t) { return static_cast<uint8_t>((s * a + t * (255 - a) + 127) / 255); };
          dst.SetPixelColor(x, y, RGB(mix(GetRValue(srcColor), GetRValue(d)), mix(GetGValue(srcColor), GetGValue(d)),
                                      mix(GetBValue(srcColor), GetBValue(d))));
        }
      } else if (mask_[Index(sx, sy)]) {
        dst.SetPixelColor(x, y, (dst.GetPixelColor(x, y) ^ srcColor) & 0xFFFFFF);
      } else {
        dst.SetPixelColor(x, y, srcColor);
      }
    }
  }
}

void DrawIcon(TCanvas& canvas, int32_t x, int32_t y, const TIcon& icon) { canvas.Draw(x, y, icon); }
