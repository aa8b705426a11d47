// TIMBitmap::SaveRawImage and TIMBitmap::LoadRawImage: the raw image format
// "TIMBITMAPRAW" written to and read from a memory block or a stream.
#include "imaging/model/bitmap/imrawformat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imbitmap_rows.h"
#include "imaging/model/core/imutils.h"

namespace {

// Writes consecutively to a memory block or to a stream.
class TRawWriter {
 public:
  TRawWriter(uint8_t* buffer, TStream* stream) : buffer_(buffer), stream_(stream) {}
  void Bytes(const void* data, size_t count) {
    if (count == 0) return;
    if (buffer_) {
      std::memcpy(buffer_, data, count);
      buffer_ += count;
    } else if (stream_) {
      stream_->WriteBuffer(data, static_cast<int64_t>(count));
    }
  }
  void Byte(uint8_t v) { Bytes(&v, 1); }
  void Int32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                          static_cast<uint8_t>(u >> 24)};
    Bytes(b, 4);
  }
  void Double(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
    Bytes(b, 8);
  }

 private:
  uint8_t* buffer_;
  TStream* stream_;
};

// Reads consecutively from a memory block of known size or from a stream;
// every read reports whether the bytes were there.
class TRawReader {
 public:
  TRawReader(const uint8_t* buffer, size_t size, TStream* stream) : buffer_(buffer), size_(size), stream_(stream) {}

  // Bytes left to read, or -1 when a stream cannot tell.
  int64_t Left() {
    if (buffer_) return static_cast<int64_t>(size_ - pos_);
    if (!stream_) return 0;
    const int64_t size = stream_->GetSize(), pos = stream_->GetPosition();
    return size < 0 || pos < 0 || pos > size ? -1 : size - pos;
  }
  bool Bytes(void* data, size_t count) {
    if (count == 0) return true;
    if (buffer_) {
      if (count > size_ - pos_) return false;
      std::memcpy(data, buffer_ + pos_, count);
      pos_ += count;
      return true;
    }
    if (!stream_) return false;
    return stream_->Read(data, static_cast<int64_t>(count)) == static_cast<int64_t>(count);
  }
  bool Byte(uint8_t& v) { return Bytes(&v, 1); }
  // The byte `ahead` bytes past the read position, without moving it;
  // false when it is not there (or a stream cannot seek).
  bool PeekByte(int64_t ahead, uint8_t& v) {
    if (ahead < 0) return false;
    if (buffer_) {
      if (static_cast<uint64_t>(ahead) >= size_ - pos_) return false;
      v = buffer_[pos_ + static_cast<size_t>(ahead)];
      return true;
    }
    if (!stream_) return false;
    const int64_t pos = stream_->GetPosition();
    if (pos < 0) return false;
    bool ok = stream_->Seek(ahead, TSeekOrigin::soCurrent) == pos + ahead && stream_->Read(&v, 1) == 1;
    stream_->SetPosition(pos);
    return ok;
  }
  bool Int32(int32_t& v) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    v = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
    return true;
  }
  bool Double(double& v) {
    uint8_t b[8];
    if (!Bytes(b, 8)) return false;
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
    std::memcpy(&v, &u, 8);
    return true;
  }

 private:
  const uint8_t* buffer_;
  size_t size_;
  size_t pos_ = 0;
  TStream* stream_;
};

struct TRawHeader {
  int32_t PaletteCount = 0;
  TIMRGB Palette[256];
  int32_t Width = 0, Height = 0;
  uint8_t Format = 0, AllSet = 0;
  int32_t QuantizeColors = 0;
  double RangeLow = 0, RangeHigh = 0;
  int32_t Offsets[4] = {0, 0, 0, 0};
  uint8_t Adjust = 0;
  int32_t Contrast = 0;
  int32_t RowAlignment = 0;
  int64_t RowLength = 0;       // bytes of each stored row
  int64_t AlphaRowLength = 0;  // bytes of each stored alpha row
};

// Reads and checks the header after the magic and version. False for any
// field out of range; nothing of the image is touched.
bool ReadHeader(TRawReader& in, TRawHeader& h) {
  if (!in.Int32(h.PaletteCount) || h.PaletteCount < 0 || h.PaletteCount > 256) return false;
  for (int32_t i = 0; i < h.PaletteCount; ++i) {
    uint8_t b[3];
    if (!in.Bytes(b, 3)) return false;
    h.Palette[i] = TIMRGB{b[0], b[1], b[2]};
  }
  if (!in.Int32(h.Width) || !in.Int32(h.Height) || !in.Byte(h.Format) || !in.Byte(h.AllSet) ||
      !in.Int32(h.QuantizeColors) || !in.Double(h.RangeLow) || !in.Double(h.RangeHigh))
    return false;
  for (int32_t& offset : h.Offsets)
    if (!in.Int32(offset)) return false;
  if (!in.Byte(h.Adjust) || !in.Int32(h.Contrast) || !in.Int32(h.RowAlignment)) return false;

  // Colour counts are what a palette can hold; display limits are numbers.
  if (h.QuantizeColors < 1 || h.QuantizeColors > 256) return false;
  if (!std::isfinite(h.RangeLow) || !std::isfinite(h.RangeHigh)) return false;
  if (h.RowAlignment < 8 || h.RowAlignment > kRawImageMaxRowAlignment || h.RowAlignment % 8 != 0) return false;
  if (h.Format >= kPixelFormatCount) return false;
  // An empty image (as an empty bitmap saves itself) has no rows.
  if (h.Width == 0 && h.Height == 0) return true;
  if (h.Width <= 0 || h.Height <= 0 || h.Format == imNoFormat) return false;
  if (!WithinPixelBudget(h.Width, h.Height)) return false;
  h.RowLength = AlignedRowSize(h.Width, PixelFormatBits[h.Format], h.RowAlignment);
  h.AlphaRowLength = AlignedRowSize(h.Width, 8, kRawImageAlphaAlignment);
  return h.RowLength > 0 && h.RowLength <= std::numeric_limits<int32_t>::max();
}

// Reads `height` stored rows of `storedLength` bytes into the rows of
// `image` (each up to the shorter of the two lengths).
bool ReadRows(TRawReader& in, TIMBitmap& image, int32_t height, int64_t storedLength) {
  TAccessScope writeOnly(image, 2);
  std::vector<uint8_t> row(static_cast<size_t>(storedLength));
  const size_t keep = static_cast<size_t>(std::min<int64_t>(storedLength, image.GetRowLength()));
  for (int32_t y = 0; y < height; ++y) {
    if (!in.Bytes(row.data(), row.size())) return false;
    uint8_t* target = image.RowPointer(y);
    if (!target) return false;
    std::memcpy(target, row.data(), keep);
  }
  return true;
}

// Writes `height` rows of `storedLength` bytes from `image`: its own row
// bytes, then `pad` up to the stored length; rows the image lacks are all
// `pad`.
void WriteRows(TRawWriter& out, TIMBitmap& image, int32_t height, int64_t storedLength, uint8_t pad) {
  TAccessScope readOnly(image, 1);
  std::vector<uint8_t> row(static_cast<size_t>(storedLength));
  const size_t keep = static_cast<size_t>(std::min<int64_t>(storedLength, image.GetRowLength()));
  for (int32_t y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), pad);
    const uint8_t* source = y < image.GetHeight() ? image.RowPointer(y) : nullptr;
    if (source) std::memcpy(row.data(), source, keep);
    out.Bytes(row.data(), row.size());
  }
}

}  // namespace

int64_t TIMBitmap::RawImageSize() {
  const int32_t w = GetWidth(), h = GetHeight();
  const TIMPixelFormatKind format = GetPixelFormat();
  int64_t size = kRawImageFixedHeaderSize + 3 * static_cast<int64_t>(GetPaletteCount()) + 1;
  if (w > 0 && h > 0 && format != imNoFormat) {
    size += AlignedRowSize(w, PixelFormatBits[format], RowAlignment()) * h;
    if (HasAlphaBitmap()) size += AlignedRowSize(w, 8, kRawImageAlphaAlignment) * h + 1;
  }
  return size;
}

void TIMBitmap::SaveRawImage(uint8_t* buffer, TStream* stream) {
  if (!buffer && !stream) return;
  TRawWriter out(buffer, stream);
  const int32_t w = GetWidth(), h = GetHeight();
  const TIMPixelFormatKind format = GetPixelFormat();
  const bool hasPixels = w > 0 && h > 0 && format != imNoFormat;
  out.Bytes(kRawImageMagic, sizeof kRawImageMagic);
  out.Int32(kRawImageVersion);
  const int32_t paletteCount = GetPaletteCount();
  out.Int32(paletteCount);
  for (int32_t i = 0; i < paletteCount; ++i) {
    const TIMRGB c = Palette()[i];
    const uint8_t b[3] = {c.Blue, c.Green, c.Red};
    out.Bytes(b, 3);
  }
  out.Int32(hasPixels ? w : 0);
  out.Int32(hasPixels ? h : 0);
  out.Byte(format);
  out.Byte(AllSet ? 1 : 0);
  // The loader refuses colour counts a palette cannot hold and display
  // limits that are not numbers. Every user of these fields reads them that
  // way already (a count held to 1..256, a range that is not finite is off
  // like an empty one), so they are written in that form and a saved image
  // always loads back.
  out.Int32(std::clamp(QuantizeColors, 1, 256));
  const bool rangeUsable = std::isfinite(DisplayRangeLow) && std::isfinite(DisplayRangeHigh);
  out.Double(rangeUsable ? DisplayRangeLow : 0.0);
  out.Double(rangeUsable ? DisplayRangeHigh : 0.0);
  out.Int32(ChannelOffsetRed);
  out.Int32(ChannelOffsetGreen);
  out.Int32(ChannelOffsetBlue);
  out.Int32(ChannelOffsetSpare);
  out.Byte(AdjustColors ? 1 : 0);
  out.Int32(Contrast);
  out.Int32(RowAlignment());
  if (!hasPixels) {
    out.Byte(0);
    return;
  }
  WriteRows(out, *this, h, AlignedRowSize(w, PixelFormatBits[format], RowAlignment()), 0);
  TIMBitmap* alpha = HasAlphaBitmap() ? GetAlphaBitmap() : nullptr;
  out.Byte(alpha ? 1 : 0);
  if (alpha) {
    WriteRows(out, *alpha, h, AlignedRowSize(w, 8, kRawImageAlphaAlignment), 255);
    out.Byte(alpha->AllSet ? 1 : 0);
  }
}

bool TIMBitmap::LoadRawImage(const uint8_t* buffer, size_t bufferSize, TStream* stream) {
  if (!buffer && !stream) return false;
  TRawReader in(buffer, bufferSize, stream);
  char magic[12];
  if (!in.Bytes(magic, sizeof magic) || std::memcmp(magic, kRawImageMagic, sizeof magic) != 0) return false;
  int32_t version = 0;
  if (!in.Int32(version) || version < 0) return false;
  TRawHeader h;
  if (!ReadHeader(in, h)) return false;
  const bool empty = h.Width == 0;
  // A header that claims more rows than the data holds is refused before
  // anything is allocated (a few bytes must not reserve gigabytes), and so
  // is data too short for its alpha rows, whenever the size is known.
  const int64_t rowBytes = h.RowLength * h.Height;
  const int64_t left = in.Left();
  if (left >= 0) {
    int64_t need = rowBytes + 1;
    uint8_t alphaFlag = 0;
    if (left < need || !in.PeekByte(rowBytes, alphaFlag)) return false;
    if (alphaFlag) need += h.AlphaRowLength * h.Height + 1;
    if (left < need) return false;
  }

  auto storeSettings = [&] {
    AllSet = h.AllSet != 0;
    QuantizeColors = h.QuantizeColors;
    DisplayRangeLow = h.RangeLow;
    DisplayRangeHigh = h.RangeHigh;
    ChannelOffsetRed = h.Offsets[0];
    ChannelOffsetGreen = h.Offsets[1];
    ChannelOffsetBlue = h.Offsets[2];
    ChannelOffsetSpare = h.Offsets[3];
    AdjustColors = h.Adjust != 0;
    Contrast = h.Contrast;
  };
  if (empty) {
    ReleaseImage(true);
    SetRowAlignment(h.RowAlignment);
    storeSettings();
    AllSet = false;
    uint8_t hasAlpha = 0;
    return in.Byte(hasAlpha);
  }

  SetRowAlignment(h.RowAlignment);
  // A storage that cannot hold the format (a class-library bitmap keeps
  // im16gray as im8g) would take the rows in another layout.
  if (!AllocateImage(h.Width, h.Height, static_cast<TIMPixelFormatKind>(h.Format)) ||
      CurrentPixelFormat() != h.Format || IsEmpty()) {
    ReleaseImage(true);
    return false;
  }
  storeSettings();
  for (int32_t i = 0; i < h.PaletteCount; ++i) SetPaletteEntry(i, h.Palette[i]);

  auto fail = [this] {
    ReleaseImage(true);
    return false;
  };
  if (!ReadRows(in, *this, h.Height, h.RowLength)) return fail();
  uint8_t hasAlpha = 0;
  if (!in.Byte(hasAlpha)) return fail();
  if (!hasAlpha) {
    // An allocation that kept the size keeps the old alpha channel; the
    // loaded image has none.
    DiscardAlpha(false, clWhite);
    return true;
  }
  const int64_t alphaLeft = in.Left();
  if (alphaLeft >= 0 && alphaLeft < h.AlphaRowLength * h.Height + 1) return fail();
  TIMBitmap* alpha = GetAlphaBitmap();
  if (!alpha || alpha->IsEmpty()) return fail();
  if (!ReadRows(in, *alpha, h.Height, h.AlphaRowLength)) return fail();
  uint8_t alphaAllSet = 0;
  if (!in.Byte(alphaAllSet)) return fail();
  alpha->AllSet = alphaAllSet != 0;
  return true;
}
