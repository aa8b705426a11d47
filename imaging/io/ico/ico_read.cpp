// Icon and cursor readers and content tests.
#include <cstring>
#include <vector>

#include "imaging/io/bmp/bmpfilt.h"
#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/iodefaults.h"
#include "imaging/io/ico/icofilt.h"
#include "imaging/io/png/pngcodec.h"
#include "imaging/model/core/imutils.h"
#include "platform/gdi/canvas/icon.h"
#include "platform/sysutils.h"

using namespace codec_detail;

namespace {

constexpr int64_t kEntrySize = kIconDirEntrySize;
using TIconEntry = TIconDirEntry;

TIconEntry ParseEntry(const uint8_t* p) {
  uint8_t raw[kEntrySize];
  std::memcpy(raw, p, sizeof raw);
  return IconDirEntry(raw);
}

// Reads `count` directory entries (what the data lack reads as zeros).
std::vector<TIconEntry> ReadDirectory(TIOCursor& s, int32_t count) {
  std::vector<uint8_t> raw(static_cast<size_t>(count) * kEntrySize);
  s.ReadPadded(raw.data(), static_cast<int64_t>(raw.size()));
  std::vector<TIconEntry> entries;
  entries.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) entries.push_back(ParseEntry(&raw[static_cast<size_t>(i) * kEntrySize]));
  return entries;
}

bool IsIconDirectory(TStream& s, uint16_t type) {
  if (s.GetSize() <= 22) return false;
  const int64_t start = s.GetPosition();
  TIOStreamCursor in(s);
  uint8_t head[6];
  bool ok = in.Has(6);
  if (ok) {
    in.Read(head, 6);
    ok = GetLe16(head) == 0 && GetLe16(head + 2) == type && GetLe16(head + 4) != 0;
  }
  for (int32_t i = 0; ok && i < GetLe16(head + 4); ++i) {
    if (!in.Has(kEntrySize)) {
      ok = false;
      break;
    }
    uint8_t raw[kEntrySize];
    in.Read(raw, kEntrySize);
    const TIconEntry e = ParseEntry(raw);
    // Image data start after the directory entries read so far (the test
    // compares with the stream position, as it always has).
    ok = e.Reserved == 0 && e.DataSize != 0 && static_cast<int64_t>(e.Offset) >= in.Base() + in.Position();
  }
  s.SetPosition(start);
  return ok;
}

// Icons without a resolution (below 1 pixel per metre) take the default.
int32_t DpiOrDefault(uint32_t ppm, int32_t fallback) {
  const int32_t v = static_cast<int32_t>(ppm);
  return v >= 1 ? PpmToDpi(v) : fallback;
}

// The pixels of one icon or cursor image after its info header and palette.
struct TIconImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitCount = 0;
  bool Mono = false;  // an im1g image
  TIMRGB Background;
};

int64_t AndRowLength(int32_t width) { return AlignedRowSize(width, 1, 32); }
bool AndBit(const uint8_t* andRow, int32_t x) { return (andRow[x >> 3] & (0x80 >> (x & 7))) != 0; }

void DecodeIconPixels(TIOCursor& s, TIMBitmap& bitmap, const TIconImage& im, const TIOParamsVals& params,
                      bool ignoreAlpha, TIMMask* mask) {
  const int32_t w = im.Width;
  const int32_t h = im.Height;
  const int64_t xorRow = AlignedRowSize(w, im.BitCount, 32);
  const int64_t andRow = AndRowLength(w);
  std::vector<uint8_t> rowBuffer(static_cast<size_t>(xorRow > andRow ? xorRow : andRow));
  if (im.Mono) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(xorRow, bitmap.GetRowLength()));
    for (int32_t k = 0; k < h; ++k) {
      s.ReadPadded(rowBuffer.data(), xorRow);
      std::memcpy(bitmap.RowPointer(h - 1 - k), rowBuffer.data(), n);
    }
    const bool whiteBackground = im.Background == TIMRGB{255, 255, 255};
    for (int32_t k = 0; k < h; ++k) {
      s.ReadPadded(rowBuffer.data(), andRow);
      const int32_t y = h - 1 - k;
      uint8_t* row = bitmap.RowPointer(y);
      for (int32_t x = 0; x < w; ++x) {
        if (!AndBit(rowBuffer.data(), x)) continue;
        if (mask != nullptr) mask->SetPixel(x, y, 0);
        if (whiteBackground) row[x >> 3] ^= static_cast<uint8_t>(0x80 >> (x & 7));
      }
    }
    return;
  }
  if (im.BitCount <= 8) {
    if (im.BitCount != 1 && im.BitCount != 4 && im.BitCount != 8) return;
    std::vector<uint8_t> xorData(static_cast<size_t>(xorRow * h));
    std::vector<uint8_t> andData(static_cast<size_t>(andRow * h));
    s.ReadPadded(xorData.data(), static_cast<int64_t>(xorData.size()));
    s.ReadPadded(andData.data(), static_cast<int64_t>(andData.size()));
    const TPaletteTable table(params);
    const int32_t bits = im.BitCount;
    const uint32_t pixelMask = (1u << bits) - 1;
    for (int32_t k = 0; k < h; ++k) {
      const int32_t y = h - 1 - k;
      const uint8_t* src = &xorData[static_cast<size_t>(k * xorRow)];
      const uint8_t* andBits = &andData[static_cast<size_t>(k * andRow)];
      uint8_t* row = bitmap.RowPointer(y);
      for (int32_t x = 0; x < w; ++x) {
        const int64_t bit = static_cast<int64_t>(x) * bits;
        const uint8_t index =
            static_cast<uint8_t>((src[bit >> 3] >> (8 - bits - (bit & 7))) & pixelMask);
        TIMRGB c = table.Entries[index];
        if (AndBit(andBits, x)) {
          c = im.Background;
          if (mask != nullptr) mask->SetPixel(x, y, 0);
        }
        std::memcpy(row + 3 * static_cast<ptrdiff_t>(x), &c, 3);
      }
    }
    return;
  }
  if (im.BitCount == 24) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(xorRow, bitmap.GetRowLength()));
    for (int32_t k = 0; k < h; ++k) {
      s.ReadPadded(rowBuffer.data(), xorRow);
      std::memcpy(bitmap.RowPointer(h - 1 - k), rowBuffer.data(), n);
    }
    // The AND mask is a 24-bit icon's only transparency.
    if (mask == nullptr || s.Remaining() < andRow * h) return;
    for (int32_t k = 0; k < h; ++k) {
      s.ReadPadded(rowBuffer.data(), andRow);
      for (int32_t x = 0; x < w; ++x)
        if (AndBit(rowBuffer.data(), x)) mask->SetPixel(x, h - 1 - k, 0);
    }
    return;
  }
  if (im.BitCount != 32) return;
  bool anyAlpha = false;
  for (int32_t k = 0; k < h; ++k) {
    s.ReadPadded(rowBuffer.data(), xorRow);
    const int32_t y = h - 1 - k;
    uint8_t* row = bitmap.RowPointer(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* px = &rowBuffer[4 * static_cast<size_t>(x)];
      std::memcpy(row + 3 * static_cast<ptrdiff_t>(x), px, 3);
      if (px[3] != 0) anyAlpha = true;
      if (mask != nullptr) mask->SetPixel(x, y, px[3]);
    }
  }
  // Without any alpha byte the AND mask gives the transparency.
  if (!anyAlpha && s.Remaining() >= andRow * h) {
    for (int32_t k = 0; k < h; ++k) {
      s.ReadPadded(rowBuffer.data(), andRow);
      if (mask == nullptr) continue;
      for (int32_t x = 0; x < w; ++x) mask->SetPixel(x, h - 1 - k, AndBit(rowBuffer.data(), x) ? 0 : 255);
    }
  }
}

// Palette of `count` 4-byte entries into the parameters.
void ReadIconPalette(TIOCursor& s, TIOParamsVals& params, int32_t count) {
  TIMRGB* pal = NewParamsPalette(params, count);
  std::vector<uint8_t> raw(static_cast<size_t>(count) * 4);
  s.ReadPadded(raw.data(), static_cast<int64_t>(raw.size()));
  for (int32_t i = 0; i < count; ++i) std::memcpy(&pal[i], &raw[4 * static_cast<size_t>(i)], 3);
}

// Sides of 1 to kMaxIconSide pixels, or the check's tag.
void CheckIconSize(const TIconImage& im) {
  CheckImageHeader(im.Width, im.Height, 24, 0, TIOImageLimits{kMaxIconSide, kMaxIconSide, 0});
}

// Allocation of the image and its mask, then the pixels.
void AllocateAndDecode(TIOCursor& s, TIMBitmap& bitmap, const TIconImage& im, const TIOParamsVals& params,
                       bool ignoreAlpha, std::unique_ptr<TIMMask>& mask) {
  // The colour rows (the AND mask after them may be left out) must be in
  // the file, near enough; a tolerable shortfall reads as blank rows.
  if (im.BitCount == 1 || im.BitCount == 4 || im.BitCount == 8 || im.BitCount == 24 || im.BitCount == 32)
    CheckRawDataPresent(CheckedMul(AlignedRowSize(im.Width, im.BitCount, 32), im.Height), s.Remaining());
  AllocateCleared(bitmap, im.Width, im.Height, im.Mono ? im1g : im24RGB);
  if (!ignoreAlpha) {
    if (!mask) mask = std::make_unique<TIMMask>();
    mask->AllocateMask(im.Width, im.Height, 8);
    mask->FillWithValue(255);
    mask->AllSet = false;
  }
  DecodeIconPixels(s, bitmap, im, params, ignoreAlpha, ignoreAlpha ? nullptr : mask.get());
}

// An entry whose data are a PNG file (as icons of 256 pixels mostly are)
// is read by the PNG reader, its alpha kept in the bitmap. False for an
// entry of bitmap data.
// The cursor is left at the entry's data.
bool ReadPngEntry(TIOCursor& s, const TIconEntry& e, TIMBitmap& bitmap, TIOParamsVals& params,
                  std::unique_ptr<TIMMask>& mask, ProgressRecord& progress, bool paramsOnly) {
  static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  uint8_t head[8] = {};
  // An entry whose data would start past the end of the file is refused
  // ("truncated") by the seek.
  s.Seek(e.Offset);
  s.ReadPadded(head, 8);
  s.Seek(e.Offset);
  if (std::memcmp(head, kPngSignature, 8) != 0) return false;
  const std::vector<uint8_t> data = s.ReadBytes(e.DataSize);
  TMemoryStream png;
  png.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  png.SetPosition(0);
  ReadPngStream(png, bitmap, params, progress, paramsOnly);
  mask.reset();
  return true;
}

}  // namespace

bool IsIcoStream(TStream& Stream) { return IsIconDirectory(Stream, 1); }
bool IsCurStream(TStream& Stream) { return IsIconDirectory(Stream, 2); }

namespace {

void ReadIcoBody(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool IgnoreAlpha,
                 std::unique_ptr<TIMMask>& Mask, ProgressRecord& Progress, bool ParamsOnly) {
  // Entry offsets count from the first byte of the file: the cursor's start.
  TIOStreamCursor in(Stream);
  uint8_t head[6];
  in.ReadPadded(head, 6);
  if (head[0] == 'B' && head[1] == 'M') {
    in.Seek(0);
    const int64_t size = Stream.GetSize();
    ReadBmpStream(Stream, Bitmap, static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size), IgnoreAlpha, Mask,
                  false, ParamsOnly, Progress, Params);
    return;
  }
  const int32_t count = GetLe16(head + 4);
  // An index the directory does not have is a failure, not an empty picture.
  if (Params.IcoImageIndex < 0 || Params.IcoImageIndex >= count) FailRead("icon-index");
  const std::vector<TIconEntry> entries = ReadDirectory(in, count);
  Params.IcoSizes.fill(TIOIcoSize{});
  Params.IcoBitCounts.fill(0);
  const TIconEntry* selected = nullptr;
  int32_t sized = 0;
  for (const TIconEntry& e : entries) {
    if (e.Width == 0 || e.Height == 0) continue;
    if (sized < 16) {
      Params.IcoSizes[static_cast<size_t>(sized)] = TIOIcoSize{e.Width, e.Height};
      const int32_t fromColours = MaskUpperBound(e.ColorCount);
      Params.IcoBitCounts[static_cast<size_t>(sized)] = e.Word6 != 0 ? e.Word6 : fromColours > 0 ? fromColours : 24;
    }
    if (sized == Params.IcoImageIndex) selected = &e;
    ++sized;
  }
  // Entries of 256 pixels (a side written as 0) come after all the others,
  // in directory order, so the index of every other entry stays the same.
  for (const TIconEntry& e : entries) {
    if (e.Width != 0 && e.Height != 0) continue;
    if (sized < 16) {
      Params.IcoSizes[static_cast<size_t>(sized)] = TIOIcoSize{e.Width != 0 ? e.Width : 256, e.Height != 0 ? e.Height : 256};
      Params.IcoBitCounts[static_cast<size_t>(sized)] = e.Word6 != 0 ? e.Word6 : 32;
    }
    if (sized == Params.IcoImageIndex) selected = &e;
    ++sized;
  }
  if (selected == nullptr) FailRead("icon-index");
  const TIconEntry& e = *selected;
  if (ReadPngEntry(in, e, Bitmap, Params, Mask, Progress, ParamsOnly)) return;
  uint8_t info[40];
  in.ReadPadded(info, 40);
  const int32_t headerWidth = static_cast<int32_t>(GetLe32(info + 4));
  const int32_t headerHeight = static_cast<int32_t>(GetLe32(info + 8));
  const int32_t headerBits = GetLe16(info + 14);
  Params.SetDpiX(DpiOrDefault(GetLe32(info + 24), DefaultDpiX));
  Params.SetDpiY(DpiOrDefault(GetLe32(info + 28), DefaultDpiY));

  TIconImage im;
  im.Background = Params.IcoBackground;
  im.BitCount = e.Word6;
  if (headerBits != 0) im.BitCount = headerBits;
  if (im.BitCount == 0) im.BitCount = MaskUpperBound(e.ColorCount);
  if (im.BitCount <= 0) FailRead("no-bit-count");
  if (im.BitCount > 8) {
    Params.BitsPerSample = 8;
    Params.SamplesPerPixel = im.BitCount == 32 ? 4 : 3;
  } else {
    Params.BitsPerSample = im.BitCount;
    Params.SamplesPerPixel = 1;
  }
  im.Width = e.Width != 0 ? e.Width : headerWidth;
  im.Height = e.Height != 0 ? e.Height : headerHeight / 2;
  if (e.Width != 0 && headerWidth != 0 && e.Width != headerWidth && headerWidth < kMaxIconSide &&
      headerHeight < kMaxIconSide) {
    im.Width = headerWidth;
    im.Height = headerHeight / 2;
  }
  CheckIconSize(im);
  Params.FreePalette();
  if (im.BitCount <= 8) ReadIconPalette(in, Params, 1 << im.BitCount);
  Params.Width = im.Width;
  Params.Height = im.Height;
  if (ParamsOnly) return;
  im.Mono = im.BitCount == 1;
  AllocateAndDecode(in, Bitmap, im, Params, IgnoreAlpha, Mask);
  if (!IgnoreAlpha) {
    Mask->RecheckFull();
    if (Mask->AllSet) Mask.reset();
  }
}

void ReadCurBody(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool IgnoreAlpha,
                 std::unique_ptr<TIMMask>& Mask, ProgressRecord& Progress, bool ParamsOnly) {
  TIOStreamCursor in(Stream);
  uint8_t head[6];
  in.ReadPadded(head, 6);
  const int32_t count = GetLe16(head + 4);
  if (Params.CurImageIndex < 0 || Params.CurImageIndex >= count) FailRead("icon-index");
  const std::vector<TIconEntry> entries = ReadDirectory(in, count);
  const TIconEntry& e = entries[static_cast<size_t>(Params.CurImageIndex)];
  Params.CurHotSpotX = e.Word4;
  Params.CurHotSpotY = e.Word6;
  if (ReadPngEntry(in, e, Bitmap, Params, Mask, Progress, ParamsOnly)) return;
  uint8_t info[40];
  in.ReadPadded(info, 40);
  const int32_t headerWidth = static_cast<int32_t>(GetLe32(info + 4));
  const int32_t headerHeight = static_cast<int32_t>(GetLe32(info + 8));
  Params.SetDpiX(DpiOrDefault(GetLe32(info + 24), DefaultDpiX));
  Params.SetDpiY(DpiOrDefault(GetLe32(info + 28), DefaultDpiY));

  TIconImage im;
  im.Background = Params.CurBackground;
  im.Width = e.Width != 0 ? e.Width : headerWidth;
  im.Height = e.Height != 0 ? e.Height : headerHeight / 2;
  im.BitCount = GetLe16(info + 14);
  if (im.BitCount == 0) im.BitCount = MaskUpperBound(e.ColorCount);
  if (im.BitCount <= 0) FailRead("no-bit-count");
  // Deep cursors (24 and 32 bits) are decoded as icons are, alpha included.
  Params.SamplesPerPixel = im.BitCount == 32 ? 4 : im.BitCount > 8 ? 3 : 1;
  Params.BitsPerSample = im.BitCount > 8 ? 8 : im.BitCount;
  CheckIconSize(im);
  Params.FreePalette();
  int32_t colours = 0;
  if (im.BitCount <= 8) {
    colours = e.ColorCount == 255 ? 256 : e.ColorCount != 0 ? e.ColorCount : 1 << im.BitCount;
    ReadIconPalette(in, Params, colours);
  }
  Params.Width = im.Width;
  Params.Height = im.Height;
  if (ParamsOnly) return;
  // Two colours at one bit go to a 1-bit image; every other depth through
  // the palette to 24 bits.
  im.Mono = colours == 2 && im.BitCount == 1;
  AllocateAndDecode(in, Bitmap, im, Params, IgnoreAlpha, Mask);
}

}  // namespace

void ReadIcoStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool IgnoreAlpha,
                   std::unique_ptr<TIMMask>& Mask, ProgressRecord& Progress, bool ParamsOnly) {
  GuardReader(Progress, [&] { ReadIcoBody(Stream, Bitmap, Params, IgnoreAlpha, Mask, Progress, ParamsOnly); });
}

void ReadCurStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool IgnoreAlpha,
                   std::unique_ptr<TIMMask>& Mask, ProgressRecord& Progress, bool ParamsOnly) {
  GuardReader(Progress, [&] { ReadCurBody(Stream, Bitmap, Params, IgnoreAlpha, Mask, Progress, ParamsOnly); });
}
