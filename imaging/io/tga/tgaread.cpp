// Targa reading: header, colour map, raw and run-length rows, footer and
// extension area.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/tga/tgacodec.h"
#include "imaging/io/tga/tgaformat.h"
#include "platform/datetime.h"

using namespace tgaformat;

namespace tgaread_detail {

// The pixel data come through a window of the file that moves on as they
// are used: the file is never held whole beside the picture. Take hands out
// the next bytes (checked; past the end the cursor's "truncated", or zeros
// once Padding is set).
class TWindow {
 public:
  explicit TWindow(TIOCursor& cur) : cur_(cur), buf_(kWindowBytes) {}
  const uint8_t* Take(int64_t count) {
    if (count < 0 || end_ - at_ < count) Refill(count);
    const uint8_t* p = buf_.data() + at_;
    at_ += count;
    return p;
  }
  uint8_t U8() { return *Take(1); }
  // Bytes left in the window and the file after it.
  int64_t Remaining() const { return end_ - at_ + cur_.Remaining(); }
  bool Padding = false;

 private:
  void Refill(int64_t count) {
    if (count < 0 || (count > Remaining() && !Padding)) throw EIOTruncated(cur_.Size());
    std::memmove(buf_.data(), buf_.data() + at_, static_cast<size_t>(end_ - at_));
    end_ -= at_;
    at_ = 0;
    if (static_cast<int64_t>(buf_.size()) < count) buf_.resize(static_cast<size_t>(count));
    const int64_t more = std::min<int64_t>(static_cast<int64_t>(buf_.size()) - end_, cur_.Remaining());
    cur_.Read(buf_.data() + end_, more);
    end_ += more;
    if (end_ - at_ < count) {
      std::memset(buf_.data() + end_, 0, static_cast<size_t>(count - (end_ - at_)));
      end_ = at_ + count;
    }
  }
  static constexpr size_t kWindowBytes = size_t{1} << 16;
  TIOCursor& cur_;
  std::vector<uint8_t> buf_;
  int64_t at_ = 0;
  int64_t end_ = 0;
};

struct TReader {
  TWindow& Cur;
  int32_t Depth;
  std::array<TIMRGB, 256> Palette{};
  std::array<uint8_t, 256> PaletteAlpha{};
  bool PaletteHasAlpha = false;
  // 16-bit pixels of a gray image: the gray level, then its alpha.
  bool GrayAlpha = false;
  // The run-length packet that did not fit into the previous row.
  int32_t PendingHeader = -1;
  int32_t PendingCount = 0;
  std::array<uint8_t, 4> RunValue{};

  // One pixel into row position x (blue, green, red) and its alpha.
  void Pixel(const uint8_t* src, uint8_t* row, uint8_t* alpha, int64_t x) {
    uint8_t* p = row + 3 * x;
    switch (Depth) {
      case 4:
      case 8: {
        const TIMRGB& c = Palette[src[0]];
        p[0] = c.Blue;
        p[1] = c.Green;
        p[2] = c.Red;
        if (alpha != nullptr && PaletteHasAlpha) alpha[x] = PaletteAlpha[src[0]];
        break;
      }
      case 16: {
        if (GrayAlpha) {
          p[0] = p[1] = p[2] = src[0];
          if (alpha != nullptr) alpha[x] = src[1];
          break;
        }
        const TIMRGB c = Rgb16(static_cast<uint16_t>(src[0] | (src[1] << 8)));
        p[0] = c.Blue;
        p[1] = c.Green;
        p[2] = c.Red;
        break;
      }
      default:
        p[0] = src[0];
        p[1] = src[1];
        p[2] = src[2];
        if (Depth == 32 && alpha != nullptr) alpha[x] = src[3];
        break;
    }
  }

  void RawRow(uint8_t* row, uint8_t* alpha, int64_t width) {
    if (Depth == 1) {
      const int64_t n = (width + 7) / 8;
      std::memcpy(row, Cur.Take(n), static_cast<size_t>(n));
    } else if (Depth == 4) {
      const uint8_t* src = Cur.Take((width + 1) / 2);
      for (int64_t x = 0; x < width; ++x) {
        const uint8_t index[4] = {static_cast<uint8_t>((src[x / 2] >> ((x & 1) ? 0 : 4)) & 15)};
        Pixel(index, row, alpha, x);  // as an 8-bit index through the palette
      }
    } else {
      const int32_t bytes = Depth / 8;
      const uint8_t* src = Cur.Take(width * bytes);
      for (int64_t x = 0; x < width; ++x) Pixel(src + x * bytes, row, alpha, x);
    }
  }

  // Run-length packets; a packet reaching past the row's end goes on in the
  // next row. 1-bit rows count bytes, the others pixels.
  void PackedRow(uint8_t* row, uint8_t* alpha, int64_t width) {
    const int64_t units = Depth == 1 ? (width + 7) / 8 : width;
    const int32_t bytes = Depth == 1 ? 1 : Depth / 8;
    int64_t x = 0;
    while (x < units) {
      int32_t header;
      int32_t count;
      bool fresh = false;
      if (PendingHeader >= 0) {
        header = PendingHeader;
        count = PendingCount;
        PendingHeader = -1;
      } else {
        header = Cur.U8();
        count = (header & 127) + 1;
        fresh = true;
      }
      const int64_t use = std::min<int64_t>(count, units - x);
      if (use < count) {
        PendingHeader = header;
        PendingCount = static_cast<int32_t>(count - use);
      }
      if (header & 128) {
        if (fresh) std::memcpy(RunValue.data(), Cur.Take(bytes), static_cast<size_t>(bytes));
        for (int64_t k = 0; k < use; ++k, ++x) {
          if (Depth == 1)
            row[x] = RunValue[0];
          else
            Pixel(RunValue.data(), row, alpha, x);
        }
      } else {
        for (int64_t k = 0; k < use; ++k, ++x) {
          const uint8_t* src = Cur.Take(bytes);
          if (Depth == 1)
            row[x] = src[0];
          else
            Pixel(src, row, alpha, x);
        }
      }
    }
  }
};

void Mirror(uint8_t* row, uint8_t* alpha, int64_t width, int32_t depth) {
  if (depth == 1) {
    std::vector<uint8_t> bits(static_cast<size_t>((width + 7) / 8), 0);
    for (int64_t x = 0; x < width; ++x) {
      const int64_t from = width - 1 - x;
      if (row[from >> 3] & (0x80 >> (from & 7))) bits[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
    std::copy(bits.begin(), bits.end(), row);
    return;
  }
  for (int64_t a = 0, b = width - 1; a < b; ++a, --b) {
    std::swap_ranges(row + 3 * a, row + 3 * a + 3, row + 3 * b);
    if (alpha != nullptr) std::swap(alpha[a], alpha[b]);
  }
}

std::string FixedText(const uint8_t* p, size_t n) {
  const auto* end = static_cast<const uint8_t*>(std::memchr(p, 0, n));
  return std::string(reinterpret_cast<const char*>(p), end != nullptr ? static_cast<size_t>(end - p) : n);
}

// The footer's extension area into the Targa fields; the cursor spans the
// file.
void ReadExtension(TIOCursor& file, TIOParamsVals& Params) {
  Params.TgaAuthor.clear();
  Params.TgaJobName.clear();
  Params.TgaDate = Now();
  Params.TgaKeyColor = TIMRGB{};
  Params.TgaAspectRatio = 1.0;
  Params.TgaGamma = 2.2;
  // A stream shorter than the footer has none.
  const int64_t size = file.Size();
  if (size < static_cast<int64_t>(kFooterSize)) return;
  file.Seek(size - static_cast<int64_t>(kFooterSize));
  const std::vector<uint8_t> tail = file.ReadBytes(kFooterSize);
  TIOBufferCursor footer(tail);
  const int64_t extension = footer.U32LE();
  footer.Skip(4);
  if (FixedText(footer.Here(), 18) != kFooterSignature) return;
  if (extension <= 0 || extension + kExtensionSize > size) return;
  file.Seek(extension);
  const std::vector<uint8_t> area = file.ReadBytes(kExtensionSize);
  TIOBufferCursor ext(area);
  ext.Seek(2);
  Params.TgaAuthor = FixedText(ext.Here(), 41);
  ext.Seek(367);
  const int32_t month = ext.U16LE(), day = ext.U16LE(), year = ext.U16LE();
  const int32_t hour = ext.U16LE(), minute = ext.U16LE(), second = ext.U16LE();
  TDateTime date = 0, time = 0;
  if (month != 0 && day != 0 && year != 0 && year < 2500 && month < 13 && day < 32 && hour < 24 && minute < 60 &&
      second < 60 && TryEncodeDate(year, month, day, date) && TryEncodeTime(hour, minute, second, 0, time))
    Params.TgaDate = date + (date < 0 ? -time : time);
  ext.Seek(379);
  Params.TgaJobName = FixedText(ext.Here(), 41);
  ext.Seek(471);
  Params.TgaKeyColor.Red = ext.U8();
  Params.TgaKeyColor.Green = ext.U8();
  Params.TgaKeyColor.Blue = ext.U8();
  const int32_t an = ext.U16LE(), ad = ext.U16LE(), gn = ext.U16LE(), gd = ext.U16LE();
  if (an != 0 && ad != 0) Params.TgaAspectRatio = static_cast<double>(an) / ad;
  if (gn != 0 && gd != 0) Params.TgaGamma = static_cast<double>(gn) / gd;
}

}  // namespace tgaread_detail

using namespace tgaread_detail;

bool IsTargaStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  uint8_t h[kHeaderSize];
  const bool got = Stream.Read(h, kHeaderSize) == kHeaderSize;
  Stream.SetPosition(start);
  if (!got) return false;
  const int32_t width = h[12] | (h[13] << 8);
  const int32_t height = h[14] | (h[15] << 8);
  return KnownImageType(h[2]) && KnownDepth(h[16]) && h[1] <= 1 && width != 0 && height != 0;
}

void ReadTga(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
             bool ParamsOnly, std::unique_ptr<TIMMask>& AlphaMask, bool IgnoreAlpha) {
  GuardReader(Progress, [&] {
    TIOStreamCursor file(Stream);
    ReadExtension(file, Params);
    file.Seek(0);
    const uint8_t idLength = file.U8();
    const uint8_t mapType = file.U8();
    const uint8_t imageType = file.U8();
    const int32_t mapFirst = file.U16LE();
    const int32_t mapLength = file.U16LE();
    const uint8_t mapEntryBits = file.U8();
    Params.TgaXPos = file.U16LE();
    Params.TgaYPos = file.U16LE();
    const int32_t width = file.U16LE();
    const int32_t height = file.U16LE();
    const uint8_t depth = file.U8();
    const uint8_t descriptor = file.U8();
    TWindow cur(file);
    if (!KnownImageType(imageType) || !KnownDepth(depth)) FailRead("bad-header");
    // Run-length packets of 4-bit pixels have no defined layout.
    if (depth == 4 && imageType > 8) FailRead("bad-header");
    Params.TgaImageId = FixedText(cur.Take(idLength), idLength);

    TReader reader{cur, depth};
    reader.Palette = DefaultPalette();
    reader.PaletteAlpha.fill(255);
    if (mapType == 1) {
      // Entries past the 256 of the palette are read over; entry sizes other
      // than 15, 16, 24 and 32 bits are skipped whole.
      const int32_t entryBytes = (mapEntryBits + 7) / 8;
      for (int64_t i = 0; i < mapLength; ++i) {
        const uint8_t* e = cur.Take(entryBytes);
        const int64_t at = mapFirst + i;
        if (at >= 256) continue;
        TIMRGB& c = reader.Palette[at];
        if (mapEntryBits == 15 || mapEntryBits == 16) {
          c = Rgb16(static_cast<uint16_t>(e[0] | (e[1] << 8)));
        } else if (mapEntryBits == 24 || mapEntryBits == 32) {
          c = TIMRGB{e[0], e[1], e[2]};
          if (mapEntryBits == 32) {
            reader.PaletteAlpha[at] = e[3];
            reader.PaletteHasAlpha = true;
          }
        }
      }
      Params.SetPalette(reader.Palette.data(), std::min(mapLength, 256));
      Params.TgaGrayLevel = 0;
    } else if (depth == 8) {
      for (int32_t i = 0; i < 256; ++i) reader.Palette[i] = TIMRGB{uint8_t(i), uint8_t(i), uint8_t(i)};
      Params.TgaGrayLevel = 1;
    } else if (depth == 1) {
      reader.Palette[0] = TIMRGB{0, 0, 0};
      reader.Palette[1] = TIMRGB{255, 255, 255};
    }
    // A gray image of 16-bit pixels holds gray and alpha bytes (5-5-5
    // colour belongs to the colour types); its second byte is alpha when the
    // descriptor counts 8 alpha bits.
    const bool gray16 = depth == 16 && (imageType == 3 || imageType == 11);
    reader.GrayAlpha = gray16;
    Params.TgaCompressed = imageType > 8 ? 1 : 0;
    Params.Width = width;
    Params.Height = height;
    Params.SetDpiX(DefaultDpiX);
    Params.SetDpiY(DefaultDpiY);
    switch (depth) {
      case 1: Params.BitsPerSample = 1; Params.SamplesPerPixel = 1; break;
      case 4: Params.BitsPerSample = 4; Params.SamplesPerPixel = 1; break;
      case 8: Params.BitsPerSample = 8; Params.SamplesPerPixel = 1; break;
      case 16:
        Params.BitsPerSample = gray16 ? 8 : 5;
        Params.SamplesPerPixel = gray16 ? 2 : 3;
        break;
      case 24: Params.BitsPerSample = 8; Params.SamplesPerPixel = 3; break;
      default: Params.BitsPerSample = 8; Params.SamplesPerPixel = 4; break;
    }
    if (ParamsOnly) return;

    // A run-length packet of two bytes gives at most 128 pixels.
    CheckImageHeader(width, height, depth, cur.Remaining(), TIOImageLimits{65535, 65535, 128});
    if (imageType <= 8) {
      // Uncompressed rows must be in the file, near enough; a tolerable
      // shortfall reads as blank rows.
      const int64_t rowBytes = depth == 1 ? (int64_t{width} + 7) / 8 : CheckedRowBytes(width, depth);
      CheckRawDataPresent(CheckedMul(rowBytes, height), cur.Remaining());
      cur.Padding = true;
    }
    if (!Bitmap.AllocateImage(width, height, depth == 1 ? im1g : im24RGB)) FailRead(kIOTagAlloc);
    const bool withAlpha = !IgnoreAlpha && (depth == 32 || (mapType == 1 && mapEntryBits == 32) ||
                                            (gray16 && (descriptor & 0x0F) == 8));
    std::vector<uint8_t> alphaRow;
    if (withAlpha) {
      if (!AlphaMask) AlphaMask = std::make_unique<TIMMask>();
      AlphaMask->AllocateMask(width, height, 8);
      AlphaMask->FillWithValue(255);
      AlphaMask->AllSet = false;
      alphaRow.assign(static_cast<size_t>(width), 255);
    }
    uint8_t* alpha = withAlpha ? alphaRow.data() : nullptr;
    std::vector<uint8_t> row(static_cast<size_t>(Bitmap.RowLength()) + 4, 0);
    const bool topDown = (descriptor & 0x20) != 0;
    ProgressStart(Progress, height);
    for (int32_t i = 0; i < height; ++i) {
      CheckAborting(Progress);
      const int32_t y = topDown ? i : height - 1 - i;
      if (imageType > 8)
        reader.PackedRow(row.data(), alpha, width);
      else
        reader.RawRow(row.data(), alpha, width);
      if (descriptor & 0x10) Mirror(row.data(), alpha, width, depth);
      std::memcpy(Bitmap.RowPointer(y), row.data(), static_cast<size_t>(depth == 1 ? (width + 7) / 8 : width * 3));
      if (alpha != nullptr) std::memcpy(AlphaMask->RowPointer(y), alpha, static_cast<size_t>(width));
      ProgressRow(Progress, i);
    }
    if (AlphaMask && withAlpha) {
      AlphaMask->RecalcBounds();
      if (AlphaMask->IsEmpty()) AlphaMask.reset();
    }
  });
}
