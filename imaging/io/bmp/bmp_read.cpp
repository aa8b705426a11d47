// The bitmap-file reader.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/bmp/bmpfilt.h"
#include "imaging/io/common/codec_support.h"
#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/iolimits.h"
#include "imaging/io/iodefaults.h"
#include "imaging/model/colour/imcolorreduce.h"
#include "imaging/model/core/imutils.h"
#include "platform/codecs/bmpformat.h"
#include "platform/codecs/dibcore.h"
#include "platform/sysutils.h"

using namespace codec_detail;

namespace {

// What the headers say, gathered before any pixel is read.
struct TBmpHeader {
  int64_t Start = 0;
  uint32_t FileSize = 0;
  uint32_t PixelOffset = 0;
  uint32_t HeaderSize = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool TopDown = false;
  int32_t BitCount = 0;
  uint32_t Compression = 0;
  uint32_t ImageSize = 0;
  uint32_t Masks[3] = {0, 0, 0};  // red, green, blue
  uint32_t AlphaMask = 0;         // headers from 56 bytes on
};

// Bit fields with an alpha mask of their own after a 40-byte header.
constexpr uint32_t kAlphaBitFields = 6;

// 16- and 32-bit pixels whose channels the masks place.
bool HasBitFields(const TBmpHeader& h) {
  return (h.BitCount == 16 || h.BitCount == 32) &&
         (h.Compression == bmpfmt::BI_BITFIELDS || h.Compression == kAlphaBitFields);
}

// The bit counts and compressions that have a decoder: anything else would
// give a blank picture and is refused. 24- and 32-bit rows are read as
// stored whatever the compression field says.
void CheckDecodable(const TBmpHeader& h) {
  const uint32_t c = h.Compression;
  bool ok = false;
  switch (h.BitCount) {
    case 1: ok = c == bmpfmt::BI_RGB; break;
    case 4: ok = c == bmpfmt::BI_RGB || c == bmpfmt::BI_RLE4; break;
    case 8: ok = c == bmpfmt::BI_RGB || c == bmpfmt::BI_RLE8; break;
    case 16: ok = c == bmpfmt::BI_RGB || HasBitFields(h); break;
    case 24:
    case 32: ok = true; break;
    default: FailRead("bad-depth", "bit count " + std::to_string(h.BitCount), {h.BitCount});
  }
  if (!ok) FailRead("bad-compression", "compression " + std::to_string(c) + " of a " + std::to_string(h.BitCount) +
                                           "-bit picture");
}

// A resolution of 0 dpi gives the library default.
int32_t DpiOrDefault(uint32_t ppm, int32_t fallback) {
  const int32_t dpi = PpmToDpi(static_cast<int32_t>(ppm));
  return dpi == 0 ? fallback : dpi;
}

// Reads palette entries of `entrySize` bytes (3 or 4) into a new palette.
void ReadPalette(TIOCursor& s, TIOParamsVals& params, int32_t count, int32_t entrySize) {
  TIMRGB* pal = NewParamsPalette(params, count);
  std::vector<uint8_t> raw(static_cast<size_t>(count) * entrySize);
  s.ReadPadded(raw.data(), static_cast<int64_t>(raw.size()));
  for (int32_t i = 0; i < count; ++i) std::memcpy(&pal[i], &raw[static_cast<size_t>(i) * entrySize], 3);
}

// Reads the info or core header and the palette; sizes no bitmap can have
// are refused. Headers the data cut short read as zeros from there on.
void ReadHeaders(TIOCursor& s, TBmpHeader& h, TIOParamsVals& params) {
  uint8_t sizeBytes[4];
  const int64_t headerStart = s.Position();
  s.ReadPadded(sizeBytes, 4);
  s.Seek(headerStart);
  h.HeaderSize = GetLe32(sizeBytes);
  params.FreePalette();
  uint8_t bytes[bmpfmt::kInfoFieldBytes] = {};
  s.ReadPadded(bytes, std::min<int64_t>(h.HeaderSize, bmpfmt::kInfoFieldBytes));
  const bmpfmt::InfoHeader info = bmpfmt::InfoHeaderFields(bytes);
  if (h.HeaderSize == bmpfmt::kCoreHeaderSize) {
    params.BmpVersion = 2;
    h.Width = info.width;
    h.Height = info.height;
    h.BitCount = info.bitCount;
    h.Compression = 0;
    params.SetDpiX(DefaultDpiX);
    params.SetDpiY(DefaultDpiY);
    params.Width = h.Width;
    params.Height = h.Height;
    if (h.BitCount <= 8) ReadPalette(s, params, 1 << h.BitCount, 3);
    return;
  }
  // The rest of a longer header (colour space, profile links) is skipped,
  // never further than the data go.
  if (h.HeaderSize > bmpfmt::kInfoFieldBytes)
    s.Seek(std::min(headerStart + static_cast<int64_t>(h.HeaderSize), s.Size()));
  params.BmpVersion = h.HeaderSize == 40 ? 1 : h.HeaderSize == 64 ? 3 : 0;
  h.Width = info.width;
  // A negative width, or a height whose negation does not exist, describes
  // no image.
  if (h.Width < 0 || info.height == INT_MIN) FailRead(kIOTagBadSize);
  h.TopDown = info.height < 0;
  h.Height = info.height < 0 ? -info.height : info.height;
  h.BitCount = info.bitCount;
  h.Compression = info.compression;
  h.ImageSize = info.sizeImage;
  params.Width = h.Width;
  params.Height = h.Height;
  params.SetDpiX(DpiOrDefault(static_cast<uint32_t>(info.xPelsPerMeter), DefaultDpiX));
  params.SetDpiY(DpiOrDefault(static_cast<uint32_t>(info.yPelsPerMeter), DefaultDpiY));
  if (HasBitFields(h)) {
    // A header with masks carries them itself; a shorter one is followed by
    // them (with alpha's for compression 6), before any palette.
    if (info.hasMasks) {
      h.Masks[0] = info.redMask;
      h.Masks[1] = info.greenMask;
      h.Masks[2] = info.blueMask;
      h.AlphaMask = info.alphaMask;
    } else {
      uint8_t m[16];
      const int count = h.Compression == kAlphaBitFields ? 4 : 3;
      s.ReadPadded(m, 4 * count);
      for (int i = 0; i < 3; ++i) h.Masks[i] = GetLe32(m + 4 * i);
      if (count == 4) h.AlphaMask = GetLe32(m + 12);
    }
  }
  uint32_t colours = info.clrUsed;
  if (colours > 256) colours = 0;
  if (colours == 0 && h.BitCount <= 8) colours = 1u << h.BitCount;
  if (colours != 0) ReadPalette(s, params, static_cast<int32_t>(colours), 4);
}

class TBmpPixelReader {
 public:
  TBmpPixelReader(TIOCursor& s, const TBmpHeader& h, ProgressRecord& progress) : s_(s), h_(h), progress_(progress) {
    rowLength_ = dibcore::RowBytes(h.Width, h.BitCount);
    row_.resize(static_cast<size_t>(rowLength_));
  }

  // Calls body(storedRowBytes, bitmapRow) for every stored row in file
  // order, with the per-row progress and the abort test.
  template <class Body>
  void ForEachRow(Body body) {
    int32_t last = -1;
    for (int32_t k = 0; k < h_.Height; ++k) {
      BmpRowProgress(progress_, TruncClamp32(static_cast<long double>(k) * progress_.Step), last);
      if (IsAborting(progress_)) return;
      s_.ReadPadded(row_.data(), rowLength_);
      body(row_.data(), h_.TopDown ? k : h_.Height - 1 - k);
    }
  }

  int64_t RowLength() const { return rowLength_; }

 private:
  TIOCursor& s_;
  const TBmpHeader& h_;
  ProgressRecord& progress_;
  int64_t rowLength_ = 0;
  std::vector<uint8_t> row_;
};

// Puts run-length decoded indices into the image: the index itself (an
// im8p image) or its palette colour. The row address is fetched again only
// when the row changes (file-backed images map one row at a time); each
// finished row reports progress and looks at the abort flag.
class TRleRows : public dibcore::TRleSink {
 public:
  TRleRows(TIMBitmap& bitmap, bool topDown, const TIMRGB* palette, ProgressRecord& progress)
      : bitmap_(bitmap), palette_(palette), topDown_(topDown), height_(bitmap.GetHeight()), progress_(progress) {}

  void Put(int32_t x, int32_t y, uint8_t index) override {
    const int32_t bitmapRow = topDown_ ? y : height_ - 1 - y;
    if (bitmapRow != currentRow_) {
      row_ = bitmap_.RowPointer(bitmapRow);
      currentRow_ = bitmapRow;
    }
    if (row_ == nullptr) return;
    if (palette_ != nullptr)
      std::memcpy(row_ + 3 * static_cast<ptrdiff_t>(x), &palette_[index], 3);
    else
      row_[x] = index;
  }
  bool RowEnd(int32_t rowsDone) override {
    if (rowsDone >= height_) return true;
    if (progress_.OnProgress)
      progress_.OnProgress(progress_.Sender, TruncClamp32(static_cast<long double>(rowsDone + 1) * progress_.Step));
    return !IsAborting(progress_);
  }

 private:
  TIMBitmap& bitmap_;
  const TIMRGB* palette_;
  bool topDown_;
  int32_t height_;
  ProgressRecord& progress_;
  int32_t currentRow_ = -1;
  uint8_t* row_ = nullptr;
};

void ReadIndexed(TIOCursor& s, TIMBitmap& bitmap, const TBmpHeader& h, TIOParamsVals& params, int64_t rleSize,
                 ProgressRecord& progress) {
  const bool native = params.IsNativePixelFormat != 0;
  const bool four = h.BitCount == 4;
  if (native) {
    for (int32_t i = 0; i < params.ColorMapCount && i < 256; ++i) bitmap.SetPaletteEntry(i, params.Palette[i]);
    bitmap.PaletteUsed() = four ? 16 : 256;
  }
  const TPaletteTable table(params);
  const uint32_t rleCompression = four ? 2 : 1;
  if (h.Compression == rleCompression) {
    const std::vector<uint8_t> data = s.ReadBytes(std::min(rleSize, s.Remaining()));
    TRleRows rows(bitmap, h.TopDown, native ? nullptr : table.Entries, progress);
    dibcore::DecodeRle(data.data(), data.size(), four, h.Width, h.Height, rows, dibcore::TCutLiteral::Keep);
    return;
  }
  if (h.Compression != 0) return;
  TBmpPixelReader reader(s, h, progress);
  reader.ForEachRow([&](const uint8_t* src, int32_t y) {
    uint8_t* dst = bitmap.RowPointer(y);
    for (int32_t x = 0; x < h.Width; ++x) {
      const uint8_t index = four ? static_cast<uint8_t>((x & 1) ? src[x / 2] & 0x0F : src[x / 2] >> 4) : src[x];
      if (native)
        dst[x] = index;
      else
        std::memcpy(dst + 3 * static_cast<ptrdiff_t>(x), &table.Entries[index], 3);
    }
  });
}

// The alpha mask of the picture, all opaque to start with.
TIMMask& StartMask(std::unique_ptr<TIMMask>& mask, const TBmpHeader& h) {
  if (!mask) mask = std::make_unique<TIMMask>();
  mask->AllocateMask(h.Width, h.Height, 8);
  mask->FillWithValue(255);
  return *mask;
}

// A picture whose alpha is 0 everywhere (a fourth byte or field nobody
// filled) or 255 everywhere is opaque: no mask.
void DropUnusedMask(std::unique_ptr<TIMMask>& mask, bool anyAlpha) {
  if (mask && (!anyAlpha || mask->AllSet)) mask.reset();
}

void Read16(TIOCursor& s, TIMBitmap& bitmap, const TBmpHeader& h, std::unique_ptr<TIMMask>& mask,
            ProgressRecord& progress) {
  const bool fields = HasBitFields(h);
  // Only the low 16 bits of a mask can select bits of a 16-bit pixel; a
  // colour field narrower than 8 bits goes to the top bits of its byte, an
  // alpha field is scaled (a 4-bit 15 is opaque).
  auto channel = [&](int i, uint32_t standard) {
    return dibcore::TChannel(fields ? h.Masks[i] & 0xFFFF : standard, dibcore::TNarrowField::Shift);
  };
  const dibcore::TChannel red = channel(0, 0x7C00), green = channel(1, 0x03E0), blue = channel(2, 0x001F);
  const uint32_t alphaBits = fields ? h.AlphaMask & 0xFFFF : 0;
  const dibcore::TChannel alpha(alphaBits, dibcore::TNarrowField::Scale);
  TIMMask* m = alphaBits != 0 ? &StartMask(mask, h) : nullptr;
  bool anyAlpha = false;
  TBmpPixelReader reader(s, h, progress);
  reader.ForEachRow([&](const uint8_t* src, int32_t y) {
    uint8_t* dst = bitmap.RowPointer(y);
    for (int32_t x = 0; x < h.Width; ++x) {
      const uint32_t p = dibcore::Pixel16(src, x);
      dst[3 * x] = blue.Get(p);
      dst[3 * x + 1] = green.Get(p);
      dst[3 * x + 2] = red.Get(p);
      if (m == nullptr) continue;
      const uint8_t a = alpha.Get(p);
      anyAlpha = anyAlpha || a != 0;
      m->SetPixel(x, y, a);
    }
  });
  if (m != nullptr) DropUnusedMask(mask, anyAlpha);
}

// 32-bit pixels: blue, green, red and a fourth byte, or channels where the
// bit fields put them (each field scaled to 8 bits by its width, 0 for a
// field the masks leave out). Alpha comes from the alpha field when the
// header names one, else from the fourth byte unless the caller ignores it
// (or a colour field takes that byte).
void Read32(TIOCursor& s, TIMBitmap& bitmap, const TBmpHeader& h, bool ignoreAlpha, std::unique_ptr<TIMMask>& mask,
            ProgressRecord& progress) {
  const bool fields = HasBitFields(h) && !(h.Masks[0] == 0xFF0000u && h.Masks[1] == 0xFF00u && h.Masks[2] == 0xFFu);
  const uint32_t colourBits = fields ? h.Masks[0] | h.Masks[1] | h.Masks[2] : 0xFFFFFFu;
  uint32_t alphaBits = HasBitFields(h) ? h.AlphaMask : 0;
  if (alphaBits == 0 && !ignoreAlpha && (colourBits & 0xFF000000u) == 0) alphaBits = 0xFF000000u;
  const auto scaled = dibcore::TNarrowField::Scale;
  const dibcore::TChannel red(h.Masks[0], scaled), green(h.Masks[1], scaled), blue(h.Masks[2], scaled);
  const dibcore::TChannel alpha(alphaBits, scaled);
  TIMMask* m = alphaBits != 0 ? &StartMask(mask, h) : nullptr;
  bool anyAlpha = false;
  TBmpPixelReader reader(s, h, progress);
  reader.ForEachRow([&](const uint8_t* src, int32_t y) {
    uint8_t* dst = bitmap.RowPointer(y);
    for (int32_t x = 0; x < h.Width; ++x) {
      const uint8_t* px = src + 4 * static_cast<ptrdiff_t>(x);
      const uint32_t p = dibcore::Pixel32(src, x);
      if (fields) {
        dst[3 * x] = blue.Get(p);
        dst[3 * x + 1] = green.Get(p);
        dst[3 * x + 2] = red.Get(p);
      } else {
        std::memcpy(dst + 3 * static_cast<ptrdiff_t>(x), px, 3);
      }
      if (m == nullptr) continue;
      const uint8_t a = alpha.Get(p);
      anyAlpha = anyAlpha || a != 0;
      m->SetPixel(x, y, a);
    }
  });
  if (m != nullptr) DropUnusedMask(mask, anyAlpha);
}

// A palette of black and white in either order. A palette of one entry is
// not: its colour is the picture's, and a bit past it looks up black as
// indices past the palette of deeper pictures do.
bool IsBlackWhitePalette(const TIOParamsVals& p) {
  if (p.ColorMapCount < 2 || p.Palette.size() < 2) return false;
  const TIMRGB black{0, 0, 0}, white{255, 255, 255};
  return (p.Palette[0] == black && p.Palette[1] == white) || (p.Palette[0] == white && p.Palette[1] == black);
}

}  // namespace

void BmpRowProgress(ProgressRecord& Progress, int32_t percent, int32_t& last) {
  if (Progress.OnProgress && percent != last) {
    Progress.OnProgress(Progress.Sender, percent);
    last = percent;
  }
}

namespace {

void ReadBmpBody(TStream& Stream, TIMBitmap& Bitmap, int32_t DataSize, bool IgnoreAlpha,
                 std::unique_ptr<TIMMask>& Mask, bool Headerless, bool ParamsOnly, ProgressRecord& Progress,
                 TIOParamsVals& Params) {
  // Every offset of the file counts from its first byte: the cursor's start.
  TIOStreamCursor in(Stream);
  TBmpHeader h;
  h.Start = Stream.GetPosition();
  if (Headerless) {
    h.FileSize = static_cast<uint32_t>(Stream.GetSize());
  } else {
    uint8_t fileHeader[14];
    const int64_t got = in.ReadPadded(fileHeader, 14);
    if (got < 2 || fileHeader[0] != 'B' || fileHeader[1] != 'M') FailRead("bad-signature");
    h.FileSize = GetLe32(fileHeader + 2);
    h.PixelOffset = GetLe32(fileHeader + 10);
  }
  int64_t dataSize = DataSize;
  if (h.FileSize != 0 && dataSize <= 0) dataSize = h.FileSize;
  ReadHeaders(in, h, Params);
  if (h.Compression == 0 || h.Compression == 3) Params.BmpCompression = 0;
  if (h.Compression == 1 || h.Compression == 2) Params.BmpCompression = 1;
  // Pixel data that would start past the end of the file are no picture:
  // the seek refuses them ("truncated").
  if (h.PixelOffset != 0) in.Seek(h.PixelOffset);
  // Run-length data: what the caller or the file header says is left, never
  // more than the stream holds.
  int64_t rleSize = dataSize > 0 ? dataSize - in.Position() : h.ImageSize;
  rleSize = std::clamp<int64_t>(rleSize, 0, in.Remaining());

  if (h.Width == 0 || h.Height == 0) ParamsOnly = true;
  const bool indexed = h.BitCount == 4 || h.BitCount == 8;
  TIMPixelFormatKind format = im24RGB;
  // Two colours other than black and white are read through the palette: an
  // im1g bitmap would lose them.
  const bool colouredBits = h.BitCount == 1 && !IsBlackWhitePalette(Params);
  if (h.BitCount == 1 && !colouredBits) format = im1g;
  if (indexed && Params.IsNativePixelFormat != 0) format = im8p;
  switch (h.BitCount) {
    case 1: case 4: case 8:
      Params.BitsPerSample = h.BitCount;
      Params.SamplesPerPixel = 1;
      break;
    case 16:
      Params.BitsPerSample = 5;
      Params.SamplesPerPixel = 3;
      break;
    case 24:
      Params.BitsPerSample = 8;
      Params.SamplesPerPixel = 3;
      break;
    case 32:
      Params.BitsPerSample = 8;
      Params.SamplesPerPixel = 4;
      break;
    default:
      break;
  }
  if (ParamsOnly) return;
  CheckDecodable(h);
  // A tiny run-length stream claiming a huge picture is refused before its
  // pixels are allocated, by the rule the class library's loader keeps.
  if ((h.Compression == 1 || h.Compression == 2) && indexed &&
      !dibcore::RlePlausible(static_cast<int64_t>(h.Width) * h.Height, static_cast<uint64_t>(rleSize),
                             dibcore::kBmpRleFloorPixels))
    FailRead(kIOTagRatio);
  // Uncompressed rows (and bit fields) must be in the file, near enough.
  const bool plainRows = h.Compression == 0 || HasBitFields(h);
  if (plainRows && (h.BitCount == 1 || indexed || h.BitCount == 16 || h.BitCount == 24 || h.BitCount == 32) &&
      WithinPixelBudget(h.Width, h.Height))
    CheckRawDataPresent(CheckedMul(dibcore::RowBytes(h.Width, h.BitCount), h.Height), in.Remaining());
  AllocateCleared(Bitmap, h.Width, h.Height, format);
  Progress.Step = 100.0 / h.Height;

  switch (h.BitCount) {
    case 1: {
      if (h.Compression != 0) break;
      TBmpPixelReader reader(in, h, Progress);
      if (colouredBits) {
        const TPaletteTable table(Params);
        const TIMRGB colours[2] = {table.Entries[0], table.Entries[1]};
        reader.ForEachRow([&](const uint8_t* src, int32_t y) {
          uint8_t* dst = Bitmap.RowPointer(y);
          for (int32_t x = 0; x < h.Width; ++x)
            std::memcpy(dst + 3 * static_cast<ptrdiff_t>(x), &colours[(src[x >> 3] >> (7 - (x & 7))) & 1], 3);
        });
        break;
      }
      const size_t n = static_cast<size_t>(std::min<int64_t>(reader.RowLength(), Bitmap.GetRowLength()));
      reader.ForEachRow([&](const uint8_t* src, int32_t y) { std::memcpy(Bitmap.RowPointer(y), src, n); });
      if (Params.ColorMapCount == 2 && Params.Palette[0] == TIMRGB{255, 255, 255} &&
          Params.Palette[1] == TIMRGB{0, 0, 0})
        InvertBitmapBits(Bitmap);
      break;
    }
    case 4: case 8:
      ReadIndexed(in, Bitmap, h, Params, rleSize, Progress);
      break;
    case 16:
      Read16(in, Bitmap, h, Mask, Progress);
      break;
    case 24: {
      TBmpPixelReader reader(in, h, Progress);
      const size_t n = static_cast<size_t>(std::min<int64_t>(reader.RowLength(), Bitmap.GetRowLength()));
      reader.ForEachRow([&](const uint8_t* src, int32_t y) { std::memcpy(Bitmap.RowPointer(y), src, n); });
      break;
    }
    case 32:
      // A header that names an alpha field is taken at its word, whatever
      // the caller's switch for plain 32-bit files says.
      Read32(in, Bitmap, h, IgnoreAlpha, Mask, Progress);
      break;
    default:
      break;
  }
}

}  // namespace

bool ReadBmpPictureSize(TStream& Stream, TIOPictureSize& Size) {
  const int64_t start = Stream.GetPosition();
  bool sized = false;
  // The headers as the reader takes them: what the data cut short reads as
  // zeros.
  TIOStreamCursor in(Stream);
  uint8_t fileHeader[14] = {};
  if (in.ReadPadded(fileHeader, 14) >= 2 && fileHeader[0] == 'B' && fileHeader[1] == 'M') {
    const int64_t headerStart = in.Position();
    uint8_t sizeBytes[4] = {};
    in.ReadPadded(sizeBytes, 4);
    in.Seek(headerStart);
    uint8_t bytes[bmpfmt::kInfoFieldBytes] = {};
    in.ReadPadded(bytes, std::min<int64_t>(GetLe32(sizeBytes), bmpfmt::kInfoFieldBytes));
    const bmpfmt::InfoHeader info = bmpfmt::InfoHeaderFields(bytes);
    // A height whose negation does not exist describes no image.
    if (info.height != INT_MIN) {
      Size.Width = info.width;
      Size.Height = info.height < 0 ? -int64_t{info.height} : info.height;
      Size.BitsPerPixel = info.bitCount;
      sized = true;
    }
  }
  Stream.SetPosition(start);
  return sized;
}

void ReadBmpStream(TStream& Stream, TIMBitmap& Bitmap, int32_t DataSize, bool IgnoreAlpha,
                   std::unique_ptr<TIMMask>& Mask, bool Headerless, bool ParamsOnly, ProgressRecord& Progress,
                   TIOParamsVals& Params) {
  GuardReader(Progress, [&] {
    ReadBmpBody(Stream, Bitmap, DataSize, IgnoreAlpha, Mask, Headerless, ParamsOnly, Progress, Params);
  });
}
