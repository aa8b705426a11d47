// TIMBitmap: the alpha channel, whole-image and rectangle copies, moving the
// storage between locations, and exchange with class-library and DIB bitmaps.
#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/model/core/imarith.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imbitmap_rows.h"
#include "imaging/model/bitmap/imbitrun.h"
#include "imaging/model/bitmap/imdib.h"
#include "imaging/model/core/imutils.h"

// ---- Alpha channel -----------------------------------------------------------------------

TIMBitmap* TIMBitmap::GetAlphaBitmap() {
  if (isAlphaChannel_) return nullptr;
  if (!alphaChannel_) {
    int32_t w = GetWidth(), h = GetHeight();
    alphaChannel_ = CreateAsAlpha(w, h, location_);
  }
  return alphaChannel_.get();
}

std::unique_ptr<TIMBitmap> TIMBitmap::AttachAlphaBitmap(std::unique_ptr<TIMBitmap> alpha) {
  if (alpha) alpha->isAlphaChannel_ = true;
  std::unique_ptr<TIMBitmap> previous = std::move(alphaChannel_);
  alphaChannel_ = std::move(alpha);
  return previous;
}

void TIMBitmap::DiscardAlpha(bool blend, TColor background) {
  if (isAlphaChannel_ || !alphaChannel_) return;
  if (blend && GetPixelFormat() == im24RGB) {
    TIMRGB bg = ColorToRGBPixel(background);
    const int b[3] = {bg.Blue, bg.Green, bg.Red};
    TIMBitmap& alpha = *alphaChannel_;
    const int32_t w = std::min(width_, alpha.width_), h = std::min(height_, alpha.height_);
    for (int32_t y = 0; y < h; ++y) {
      // Two bitmaps, one row each: safe with temporary-file storage too.
      const uint8_t* a = alpha.RowPointer(y);
      uint8_t* p = RowPointer(y);
      for (int32_t x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
          int v = p[3 * x + c];
          // Floor division by 256 (an arithmetic shift), kept to 8 bits.
          p[3 * x + c] = static_cast<uint8_t>(b[c] + (((v - b[c]) * a[x]) >> 8));
        }
    }
  }
  alphaChannel_.reset();
}

uint8_t TIMBitmap::GetAlphaAt(int32_t x, int32_t y) {
  if (isAlphaChannel_) return GetPixel8(x, y);
  return GetAlphaBitmap()->GetPixel8(x, y);
}

void TIMBitmap::SetAlphaAt(int32_t x, int32_t y, uint8_t value) {
  TIMBitmap* target = isAlphaChannel_ ? this : GetAlphaBitmap();
  target->SetPixel8(x, y, value);
  if (value < 255) AllSet = false;
}

void TIMBitmap::RecheckFull() {
  if (IsEmpty()) {
    AllSet = false;
    return;
  }
  const int32_t w = width_;
  bool full = true;
  for (int32_t y = 0; y < height_ && full; ++y) {
    const uint8_t* row = RowPointer(y);
    switch (pixelFormat_) {
      case im1g:
        for (int32_t x = 0; x < w && full; ++x) full = TestBit(row, x) != 0;
        break;
      case im32f:
        for (int32_t x = 0; x < w && full; ++x) {
          float v;
          std::memcpy(&v, row + 4 * static_cast<ptrdiff_t>(x), 4);
          full = v >= 1.0f;
        }
        break;
      default: {
        const int64_t bytes = static_cast<int64_t>(w) * bitsPerPixel_ / 8;
        for (int64_t i = 0; i < bytes && full; ++i) full = row[i] == 0xFF;
        break;
      }
    }
  }
  AllSet = full;
}

bool TIMBitmap::IsAllZero() {
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* row = RowPointer(y);
    for (int32_t i = 0; i < rowLength_; ++i)
      if (row[i] != 0) return false;
  }
  return true;
}

// ---- Copies ----------------------------------------------------------------------------------

void TIMBitmap::AssignFrom(TObject* source) {
  reallocPending_ = true;
  if (auto* b = dynamic_cast<TIMBitmap*>(source)) {
    AssignFrom(*b);
  } else if (auto* v = dynamic_cast<TBitmap*>(source)) {
    CopyFromVclBitmap(*v);
  }
}

void TIMBitmap::AssignFrom(TIMBitmap& source) {
  reallocPending_ = true;
  CopyImageFrom(source, false);
}

void TIMBitmap::CopyPixelsFrom(TIMBitmap& source) {
  if (source.IsEmpty()) return;
  CopyImageFrom(source, true);
  AllSet = false;
}

namespace {
bool VclCanHold(TIMPixelFormatKind f) {
  return f == im1g || f == im8p || f == im8g || f == im24RGB || f == im32RGBX;
}
}  // namespace

void TIMBitmap::CopyImageFrom(TIMBitmap& source, bool keepOwnSettings) {
  if (&source == this) return;
  if (source.location_ == imTBitmap) source.SyncWithVclBitmap();
  if (location_ == imTBitmap) {
    if (source.IsEmpty()) return;
    if (!VclCanHold(source.pixelFormat_)) {
      // A TBitmap cannot hold this format: copy a 24-bit conversion instead
      // of raw bytes that would not fit its rows.
      TIMBitmap converted;
      converted.FileStorageThreshold = FileStorageThreshold;
      converted.AssignFrom(source);
      converted.SetPixelFormat(im24RGB);
      if (converted.CurrentPixelFormat() != im24RGB) return;
      CopyImageFrom(converted, keepOwnSettings);
      return;
    }
    width_ = source.width_;
    height_ = source.height_;
    pixelFormat_ = source.pixelFormat_;
    if (!keepOwnSettings) rowAlignment_ = source.rowAlignment_;
    AllSet = source.AllSet;
    if (!vclBitmap_) {
      ownedVclBitmap_ = std::make_unique<TBitmap>();
      vclBitmap_ = ownedVclBitmap_.get();
    }
    PrepareVclBitmapFor(pixelFormat_);
    vclBitmap_->SetSize(width_, height_);
    if (pixelFormat_ == im8g) SetGrayColorTable(*vclBitmap_);
    TakeVclRowLayout();
    RebuildRowTable();
  } else {
    ReleaseImage(!keepOwnSettings);
    width_ = source.width_;
    height_ = source.height_;
    pixelFormat_ = source.pixelFormat_;
    if (!keepOwnSettings) rowAlignment_ = source.rowAlignment_;
    if (!AllocateStorage()) {
      width_ = height_ = 0;
      return;
    }
    AllSet = source.AllSet;
  }
  {
    TAccessScope readOnly(source, 1);
    TAccessScope writeOnly(*this, 2);
    if (location_ == imTempFile && source.location_ == imTempFile && rowLength_ == source.rowLength_) {
      source.ReleaseMappedRows();
      ReleaseMappedRows();
      source.fileBuffer_->CopyTo(*fileBuffer_, 0, static_cast<int64_t>(rowLength_) * height_);
    } else {
      TIMBitmapRows::Copy(source, *this);
    }
  }
  if (!keepOwnSettings && !isAlphaChannel_) {
    if (source.alphaChannel_) GetAlphaBitmap()->AssignFrom(*source.alphaChannel_);
    else DiscardAlpha(false, clWhite);
  }
  TIMBitmapRows::CopyPalette(source, *this);
  ApplyPaletteToVclBitmap();
  if (!keepOwnSettings) MonoReductionMethod = source.MonoReductionMethod;
}

void TIMBitmap::MoveStorageTo(TIMBitmap& target) {
  if (&target == this) return;
  target.ReleaseImage(true);
  target.width_ = width_;
  target.height_ = height_;
  target.bitsPerPixel_ = bitsPerPixel_;
  target.channelCount_ = channelCount_;
  target.currentRow_ = currentRow_;
  target.rowLength_ = rowLength_;
  target.pixelFormat_ = pixelFormat_;
  target.palette_ = std::move(palette_);
  target.paletteCount_ = paletteCount_;
  target.alphaChannel_ = std::move(alphaChannel_);
  target.isAlphaChannel_ = isAlphaChannel_;
  target.pixelBase_ = pixelBase_;
  target.rawBlock_ = std::move(rawBlock_);
  target.vclBitmap_ = vclBitmap_;
  target.ownedVclBitmap_ = std::move(ownedVclBitmap_);
  target.location_ = location_;
  target.AllSet = AllSet;
  target.vclBitmapWrapped_ = vclBitmapWrapped_;
  target.rowTable_ = std::move(rowTable_);
  target.fileBuffer_ = std::move(fileBuffer_);
  target.lockedRowBuffers_ = std::move(lockedRowBuffers_);
  target.lockedRowIndexes_ = std::move(lockedRowIndexes_);
  target.MonoReductionMethod = MonoReductionMethod;
  target.rowAlignment_ = rowAlignment_;
  target.AllocatorKind = AllocatorKind;

  width_ = height_ = bitsPerPixel_ = channelCount_ = rowLength_ = paletteCount_ = 0;
  currentRow_ = nullptr;
  pixelFormat_ = imNoFormat;
  isAlphaChannel_ = false;
  pixelBase_ = nullptr;
  vclBitmap_ = nullptr;
  rowTable_.clear();
  fileBuffer_ = std::make_unique<TIMFileBuffer>();
  lockedRowBuffers_.clear();
  lockedRowIndexes_.clear();
  AllSet = false;
  vclBitmapWrapped_ = false;
  reallocPending_ = true;
}

void TIMBitmap::SetLocation(TIMStorageLocation location) {
  if (location == location_) return;
  if (location_ == imTBitmap) SyncWithVclBitmap();
  reallocPending_ = true;
  TIMBitmap aside;
  MoveStorageTo(aside);
  location_ = location;
  if (aside.pixelFormat_ != imNoFormat && aside.width_ > 0 && aside.height_ > 0 &&
      AllocateImage(aside.width_, aside.height_, aside.pixelFormat_)) {
    TIMBitmapRows::Copy(aside, *this);
    TIMBitmapRows::CopyPalette(aside, *this);
    ApplyPaletteToVclBitmap();
    AllSet = aside.AllSet;
  }
  isAlphaChannel_ = aside.isAlphaChannel_;
  alphaChannel_ = std::move(aside.alphaChannel_);
}

namespace {
int BytesPerPixel(TIMPixelFormatKind f) { return PixelFormatBits[f] / 8; }

// The rectangle clipped to both images, as origin in each and a size.
struct ClippedRect {
  int32_t sx, sy, dx, dy, w, h;
};

bool ClipRect(int32_t srcW, int32_t srcH, int32_t dstW, int32_t dstH, int32_t srcX, int32_t srcY, int32_t dstX,
              int32_t dstY, int32_t width, int32_t height, ClippedRect& r) {
  if (srcW < 1 || srcH < 1 || dstW < 1 || dstH < 1) return false;
  int64_t dx = std::min<int64_t>(std::max(dstX, 0), dstW - 1);
  int64_t dy = std::min<int64_t>(std::max(dstY, 0), dstH - 1);
  int64_t sx = std::min<int64_t>(std::max<int64_t>(static_cast<int64_t>(srcX) - std::min(dstX, 0), 0), srcW - 1);
  int64_t sy = std::min<int64_t>(std::max<int64_t>(static_cast<int64_t>(srcY) - std::min(dstY, 0), 0), srcH - 1);
  int64_t w = static_cast<int64_t>(width) + std::min(dstX, 0);
  int64_t h = static_cast<int64_t>(height) + std::min(dstY, 0);
  w = std::min(w, srcW - sx);
  h = std::min(h, srcH - sy);
  w = std::min(w, dstW - dx);
  h = std::min(h, dstH - dy);
  if (w < 1 || h < 1) return false;
  r = ClippedRect{static_cast<int32_t>(sx), static_cast<int32_t>(sy), static_cast<int32_t>(dx),
                  static_cast<int32_t>(dy), static_cast<int32_t>(w), static_cast<int32_t>(h)};
  return true;
}
}  // namespace

void TIMBitmap::CopyRectangleTo(TIMBitmap& dest, int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY,
                                int32_t width, int32_t height) {
  const TIMPixelFormatKind sf = GetPixelFormat(), df = dest.GetPixelFormat();
  ClippedRect r;
  if (!ClipRect(width_, height_, dest.width_, dest.height_, srcX, srcY, dstX, dstY, width, height, r)) return;
  enum { kBits, kMonoTo24, kBytes } mode;
  if (sf == im1g && df == im1g) mode = kBits;
  else if (sf == im1g && df == im24RGB) mode = kMonoTo24;
  else if (sf == df && sf != imNoFormat) mode = kBytes;
  else return;

  // The source rows are taken out first, so copies within one image (also a
  // temporary-file one, which maps one row at a time) read unchanged pixels.
  const bool sameImage = &dest == this;
  std::vector<std::vector<uint8_t>> saved;
  if (sameImage) {
    saved.resize(static_cast<size_t>(r.h));
    for (int32_t i = 0; i < r.h; ++i) {
      const uint8_t* s = RowPointer(r.sy + i);
      saved[static_cast<size_t>(i)].assign(s, s + rowLength_);
    }
  }
  const int32_t bpp = sf == imNoFormat ? 0 : BytesPerPixel(sf);
  for (int32_t i = 0; i < r.h; ++i) {
    const uint8_t* s = sameImage ? saved[static_cast<size_t>(i)].data() : RowPointer(r.sy + i);
    uint8_t* d = dest.RowPointer(r.dy + i);
    switch (mode) {
      case kBits: CopyBitRun(d, s, r.dx, r.sx, r.w, rowLength_); break;
      case kMonoTo24:
        for (int32_t x = 0; x < r.w; ++x) {
          uint8_t v = TestBit(s, r.sx + x) ? 255 : 0;
          std::memset(d + 3 * static_cast<ptrdiff_t>(r.dx + x), v, 3);
        }
        break;
      case kBytes:
        std::memmove(d + static_cast<ptrdiff_t>(r.dx) * bpp, s + static_cast<ptrdiff_t>(r.sx) * bpp,
                     static_cast<size_t>(r.w) * static_cast<size_t>(bpp));
        break;
    }
  }
}

void TIMBitmap::MaxAlphaRectangleTo(TIMBitmap& dest, int32_t srcX, int32_t srcY, int32_t dstX, int32_t dstY,
                                    int32_t width, int32_t height) {
  TIMBitmap* a = isAlphaChannel_ ? this : GetAlphaBitmap();
  TIMBitmap* d = dest.isAlphaChannel_ ? &dest : dest.GetAlphaBitmap();
  if (!a || !d || a->pixelFormat_ != im8g || d->pixelFormat_ != im8g) return;
  ClippedRect r;
  if (!ClipRect(a->width_, a->height_, d->width_, d->height_, srcX, srcY, dstX, dstY, width, height, r)) return;
  std::vector<uint8_t> row(static_cast<size_t>(r.w));
  for (int32_t i = 0; i < r.h; ++i) {
    std::memcpy(row.data(), a->RowPointer(r.sy + i) + r.sx, static_cast<size_t>(r.w));
    uint8_t* p = d->RowPointer(r.dy + i) + r.dx;
    for (int32_t x = 0; x < r.w; ++x) p[x] = std::max(p[x], row[static_cast<size_t>(x)]);
  }
}

void TIMBitmap::CopyFromVclBitmap(TBitmap& bitmap) {
  if (location_ == imTBitmap) {
    if (!vclBitmap_) {
      ownedVclBitmap_ = std::make_unique<TBitmap>();
      vclBitmap_ = ownedVclBitmap_.get();
    }
    if (vclBitmap_ != &bitmap) vclBitmap_->Assign(bitmap);
    SyncFields(true);
    AllSet = false;
    return;
  }
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  TPaletteEntry entries[256];
  auto readPalette = [&](int count) {
    int n = bitmap.GetPaletteEntries(0, count, entries);
    for (int i = 0; i < n; ++i) SetPaletteEntry(i, TIMRGB{entries[i].peBlue, entries[i].peGreen, entries[i].peRed});
  };
  switch (bitmap.PixelFormat()) {
    case pf1bit:
      if (bitmap.Monochrome()) {
        if (!AllocateImage(w, h, im1g)) return;
        for (int32_t y = 0; y < h; ++y)
          std::memcpy(RowPointer(y), bitmap.ScanLine(y), static_cast<size_t>(std::min<int64_t>(rowLength_, bitmap.RowBytes())));
      } else {
        if (!AllocateImage(w, h, im8p)) return;
        readPalette(2);
        for (int32_t y = 0; y < h; ++y) {
          const uint8_t* s = bitmap.ScanLine(y);
          uint8_t* d = RowPointer(y);
          for (int32_t x = 0; x < w; ++x) d[x] = TestBit(s, x) ? 1 : 0;
        }
      }
      break;
    case pf4bit:
      if (!AllocateImage(w, h, im8p)) return;
      readPalette(16);
      for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = bitmap.ScanLine(y);
        uint8_t* d = RowPointer(y);
        for (int32_t x = 0; x < w; ++x) d[x] = (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4);
      }
      break;
    case pf8bit:
      if (!AllocateImage(w, h, im8p)) return;
      readPalette(256);
      for (int32_t y = 0; y < h; ++y)
        std::memcpy(RowPointer(y), bitmap.ScanLine(y), static_cast<size_t>(std::min<int64_t>(rowLength_, bitmap.RowBytes())));
      break;
    case pf15bit:
    case pf16bit: {
      const bool is565 = bitmap.PixelFormat() == pf16bit;
      if (!AllocateImage(w, h, im24RGB)) return;
      for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = bitmap.ScanLine(y);
        uint8_t* d = RowPointer(y);
        for (int32_t x = 0; x < w; ++x) {
          unsigned v = static_cast<unsigned>(s[2 * x] | (s[2 * x + 1] << 8));
          uint8_t* p = d + 3 * static_cast<ptrdiff_t>(x);
          if (is565) {
            p[2] = static_cast<uint8_t>((v >> 11) << 3);
            p[1] = static_cast<uint8_t>(((v >> 5) & 63) << 2);
          } else {
            p[2] = static_cast<uint8_t>(((v >> 10) & 31) << 3);
            p[1] = static_cast<uint8_t>(((v >> 5) & 31) << 3);
          }
          p[0] = static_cast<uint8_t>((v & 31) << 3);
        }
      }
      break;
    }
    case pf24bit:
    case pfDevice:
      // pfDevice bitmaps are stored in the 24-bit layout on this platform.
      if (!AllocateImage(w, h, im24RGB)) return;
      for (int32_t y = 0; y < h; ++y)
        std::memcpy(RowPointer(y), bitmap.ScanLine(y), static_cast<size_t>(std::min<int64_t>(rowLength_, bitmap.RowBytes())));
      break;
    case pf32bit:
      if (!AllocateImage(w, h, im32RGBX)) return;
      for (int32_t y = 0; y < h; ++y)
        std::memcpy(RowPointer(y), bitmap.ScanLine(y), static_cast<size_t>(std::min<int64_t>(rowLength_, bitmap.RowBytes())));
      break;
    default: return;
  }
  AllSet = false;
}

void TIMBitmap::CopyFromDibBitmap(TIMDibbitmap* dib) {
  if (!dib) return;
  const int32_t bits = dib->BitCount;
  if (bits != 1 && bits != 8 && bits != 24) return;
  if (location_ == imTBitmap) {
    if (bits == 8) return;
    if (!vclBitmap_) {
      ownedVclBitmap_ = std::make_unique<TBitmap>();
      vclBitmap_ = ownedVclBitmap_.get();
    }
    pixelFormat_ = bits == 1 ? im1g : im24RGB;
    vclBitmap_->SetSize(1, 1);
    vclBitmap_->SetPixelFormat(bits == 1 ? pf1bit : pf24bit);
    vclBitmap_->SetSize(dib->Width, dib->Height);
    width_ = vclBitmap_->Width();
    height_ = vclBitmap_->Height();
    bitsPerPixel_ = PixelFormatBits[pixelFormat_];
    channelCount_ = PixelFormatChannels[pixelFormat_];
    rowLength_ = static_cast<int32_t>(vclBitmap_->RowBytes());
    palette_.reset();
    paletteCount_ = 0;
    RebuildRowTable();
  } else if (!AllocateImage(dib->Width, dib->Height, bits == 1 ? im1g : bits == 8 ? im8g : im24RGB)) {
    return;
  }
  if (!dib->Bits()) return;
  TAccessScope writeOnly(*this, 2);
  const size_t bytes = static_cast<size_t>(std::min(rowLength_, dib->RowLength));
  for (int32_t y = 0; y < std::min(height_, dib->Height); ++y) std::memcpy(RowPointer(y), dib->RowPointer(y), bytes);
}
