// TIMBitmap: construction, storage in its three locations, row access,
// palette, class-library bitmap storage and size changes.
#include "imaging/model/bitmap/imbitmap.h"

#include <cstdlib>
#include <limits>
#include <new>

#include "imaging/model/bitmap/imbitmap_rows.h"
#include "imaging/model/core/imutils.h"
#include "platform/sysutils.h"

// ---- TIMPixelBlock ---------------------------------------------------------------------

TIMPixelBlock& TIMPixelBlock::operator=(TIMPixelBlock&& other) noexcept {
  if (this != &other) {
    Free();
    raw_ = other.raw_;
    kind_ = other.kind_;
    other.raw_ = nullptr;
  }
  return *this;
}

bool TIMPixelBlock::Allocate(uint8_t kind, size_t size) {
  Free();
  kind_ = kind <= 2 ? kind : 2;
  switch (kind_) {
    case 0: raw_ = std::malloc(size); break;
    case 1: raw_ = ZeroedGlobalAlloc(size); break;
    default: raw_ = HybridAlloc(size); break;
  }
  return raw_ != nullptr;
}

void TIMPixelBlock::Free() {
  if (!raw_) return;
  switch (kind_) {
    case 0: std::free(raw_); break;
    case 1: GlobalFreeAndNil(raw_); break;
    default: HybridFree(raw_); break;
  }
  raw_ = nullptr;
}

// ---- Construction and release ------------------------------------------------------------

namespace {
int64_t DefaultStorageThreshold() {
  if (GlobalStorageThreshold != -1) return GlobalStorageThreshold;
  int64_t total = TotalPhysicalMemory();
  if (total != 0) return Trunc(static_cast<long double>(total) / 1.3L);
  return 33554432;
}

}  // namespace

TIMBitmap::TIMBitmap() : fileBuffer_(std::make_unique<TIMFileBuffer>()) {
  FileStorageThreshold = DefaultStorageThreshold();
}

TIMBitmap::~TIMBitmap() {
  try {
    ReleaseImage(true);
  } catch (...) {
    // Destruction must not throw; the storage goes away with the members.
  }
}

std::unique_ptr<TIMBitmap> TIMBitmap::CreateSized(int32_t width, int32_t height, TIMPixelFormatKind format) {
  auto b = std::make_unique<TIMBitmap>();
  b->AllocateImage(width, height, format);
  return b;
}

std::unique_ptr<TIMBitmap> TIMBitmap::CreateAsAlpha(int32_t width, int32_t height, TIMStorageLocation location) {
  auto b = std::make_unique<TIMBitmap>();
  b->vclBitmapWrapped_ = false;
  b->isAlphaChannel_ = true;
  b->location_ = location == imTBitmap ? imInMemory : location;
  b->AllocateImage(width, height, im8g);
  b->FillWithValue(255);
  return b;
}

void TIMBitmap::FreeMemoryAndFileStorage() {
  // Closing the file drops its mapped rows; nothing needs writing back.
  currentRow_ = nullptr;
  lockedRowBuffers_.clear();
  lockedRowIndexes_.clear();
  fileBuffer_->Close();
  rawBlock_.Free();
  pixelBase_ = nullptr;
}

void TIMBitmap::ResetStorageFields() {
  width_ = height_ = rowLength_ = bitsPerPixel_ = channelCount_ = paletteCount_ = 0;
  AllSet = false;
  vclBitmapWrapped_ = false;
}

void TIMBitmap::ReleaseImage(bool freeAlpha) {
  if (freeAlpha) alphaChannel_.reset();
  palette_.reset();
  FreeMemoryAndFileStorage();
  ownedVclBitmap_.reset();
  vclBitmap_ = nullptr;
  rowTable_.clear();
  ResetStorageFields();
}

// ---- Queries ----------------------------------------------------------------------------------

int32_t TIMBitmap::GetWidth() {
  if (location_ == imTBitmap) SyncWithVclBitmap();
  return width_;
}

int32_t TIMBitmap::GetHeight() {
  if (location_ == imTBitmap) SyncWithVclBitmap();
  return height_;
}

int32_t TIMBitmap::GetBitsPerPixel() {
  if (location_ == imTBitmap) SyncWithVclBitmap();
  return bitsPerPixel_;
}

TIMPixelFormatKind TIMBitmap::GetPixelFormat() {
  if (location_ == imTBitmap) SyncWithVclBitmap();
  return pixelFormat_;
}

int32_t TIMBitmap::GetRowLength() {
  if (location_ == imTBitmap) SyncWithVclBitmap();
  return rowLength_;
}

int32_t TIMBitmap::GetChannelCount() {
  if (location_ == imTBitmap) SyncWithVclBitmap();
  return channelCount_;
}

// ---- Allocation ----------------------------------------------------------------------------

bool TIMBitmap::AllocateImage(int32_t width, int32_t height, TIMPixelFormatKind format) {
  if (!reallocPending_ && width == width_ && height == height_ && format == pixelFormat_) return true;
  if (!vclBitmapWrapped_) ReleaseImage(true);
  else alphaChannel_.reset();
  width_ = width;
  height_ = height;
  pixelFormat_ = format;
  bool ok = AllocateStorage();
  if (!ok) width_ = height_ = 0;
  reallocPending_ = false;
  return ok;
}

void TIMBitmap::PrepareVclBitmapFor(TIMPixelFormatKind format) {
  TBitmap& v = *vclBitmap_;
  v.SetSize(1, 1);
  v.SetPixelFormat(pfDevice);
  switch (format) {
    case im1g: v.SetPixelFormat(pf1bit); break;
    case im8p:
    case im8g: v.SetPixelFormat(pf8bit); break;
    case im24RGB: v.SetPixelFormat(pf24bit); break;
    case im32RGBX: v.SetPixelFormat(pf32bit); break;
    default: throw Exception(std::string(PixelFormatName(format)) + " pixel format not allowed when Location=imTBitmap");
  }
}

bool TIMBitmap::AllocateStorage() {
  auto fail = [this] {
    palette_.reset();
    paletteCount_ = 0;
    bitsPerPixel_ = channelCount_ = rowLength_ = 0;
    pixelBase_ = nullptr;
    return false;
  };
  if (width_ < 1 || height_ < 1 || pixelFormat_ == imNoFormat || pixelFormat_ >= kPixelFormatCount) return fail();
  if (pixelFormat_ == im8p) {
    palette_.reset(new (std::nothrow) TIMRGB[256]());
    if (!palette_) return fail();
    paletteCount_ = 256;
  } else {
    palette_.reset();
    paletteCount_ = 0;
  }
  bitsPerPixel_ = PixelFormatBits[pixelFormat_];
  channelCount_ = PixelFormatChannels[pixelFormat_];
  // A row of 2^31 bits or more cannot be addressed with the 32-bit row
  // lengths the rest of the library computes with.
  if (static_cast<int64_t>(width_) * bitsPerPixel_ >= kMaxBitmapRowBits) return fail();
  int64_t rowLength = AlignedRowSize(width_, bitsPerPixel_, rowAlignment_);
  if (rowLength <= 0 || rowLength > std::numeric_limits<int32_t>::max()) return fail();
  rowLength_ = static_cast<int32_t>(rowLength);
  int64_t size = 0;
  if (__builtin_mul_overflow(rowLength, static_cast<int64_t>(height_), &size) ||
      size > std::numeric_limits<int64_t>::max() - 64)
    return fail();

  if (location_ == imTempFile && size < FileStorageThreshold) location_ = imInMemory;
  if (location_ == imInMemory && size > FileStorageThreshold) location_ = imTempFile;

  if (location_ == imTempFile && !fileBuffer_->CreateFile("IMG", size)) location_ = imInMemory;
  if (location_ == imInMemory) {
    if (static_cast<uint64_t>(size) + 32 > std::numeric_limits<size_t>::max()) return fail();
    if (!rawBlock_.Allocate(AllocatorKind, static_cast<size_t>(size) + 32)) return fail();
    auto addr = reinterpret_cast<uintptr_t>(rawBlock_.Data());
    pixelBase_ = rawBlock_.Data() + ((32 - (addr & 31)) & 31);
  }
  if (location_ == imTBitmap) {
    if (!vclBitmapWrapped_) {
      ownedVclBitmap_ = std::make_unique<TBitmap>();
      vclBitmap_ = ownedVclBitmap_.get();
    }
    try {
      if (pixelFormat_ == im16gray) {
        pixelFormat_ = im8g;
        bitsPerPixel_ = PixelFormatBits[im8g];
        channelCount_ = PixelFormatChannels[im8g];
      }
      PrepareVclBitmapFor(pixelFormat_);
      vclBitmap_->SetSize(width_, height_);
      if (pixelFormat_ == im8g) SetGrayColorTable(*vclBitmap_);
      rowLength_ = static_cast<int32_t>(vclBitmap_->RowBytes());
      RebuildRowTable();
    } catch (const std::exception&) {
      if (!vclBitmapWrapped_) {
        ownedVclBitmap_.reset();
        vclBitmap_ = nullptr;
      }
      rowTable_.clear();
      return fail();
    }
  }
  AllSet = false;
  return true;
}

void TIMBitmap::SetPixelFormat(TIMPixelFormatKind format) {
  if (format == GetPixelFormat()) return;
  ChangePixelFormat(format);
}

void TIMBitmap::SetRowAlignment(int32_t bits) {
  if (bits == rowAlignment_) return;
  if (bits <= 0 || bits % 8 != 0) return;
  reallocPending_ = true;
  rowAlignment_ = bits;
  if (location_ != imInMemory || IsEmpty()) return;
  TIMBitmap aside;
  MoveStorageTo(aside);
  rowAlignment_ = bits;
  AllocateImage(aside.width_, aside.height_, aside.pixelFormat_);
  TIMBitmapRows::Copy(aside, *this);
  TIMBitmapRows::CopyPalette(aside, *this);
  AllSet = aside.AllSet;
  isAlphaChannel_ = aside.isAlphaChannel_;
  alphaChannel_ = std::move(aside.alphaChannel_);
}

// ---- Rows --------------------------------------------------------------------------------------

uint8_t* TIMBitmap::MapFileRow(int32_t row) {
  if (currentRow_) {
    uint8_t* p = currentRow_;
    currentRow_ = nullptr;
    fileBuffer_->UnmapBlock(p);
  }
  currentRow_ = fileBuffer_->MapBlock(Access, static_cast<int64_t>(row) * rowLength_, rowLength_);
  return currentRow_;
}

uint8_t* TIMBitmap::LockRow(int32_t row) {
  if (location_ != imTempFile) return RowPointer(row);
  if (currentRow_) {
    uint8_t* p = currentRow_;
    currentRow_ = nullptr;
    fileBuffer_->UnmapBlock(p);
  }
  uint8_t* p = fileBuffer_->MapBlock(Access, static_cast<int64_t>(row) * rowLength_, rowLength_);
  lockedRowBuffers_.push_back(p);
  lockedRowIndexes_.push_back(row);
  return p;
}

void TIMBitmap::UnlockRow(int32_t row) {
  if (location_ != imTempFile) return;
  for (size_t i = 0; i < lockedRowIndexes_.size(); ++i) {
    if (lockedRowIndexes_[i] != row) continue;
    uint8_t* p = lockedRowBuffers_[i];
    lockedRowBuffers_.erase(lockedRowBuffers_.begin() + static_cast<ptrdiff_t>(i));
    lockedRowIndexes_.erase(lockedRowIndexes_.begin() + static_cast<ptrdiff_t>(i));
    fileBuffer_->UnmapBlock(p);
    return;
  }
}

void TIMBitmap::ReleaseMappedRows() {
  if (currentRow_) {
    uint8_t* p = currentRow_;
    currentRow_ = nullptr;
    fileBuffer_->UnmapBlock(p);
  }
  while (!lockedRowBuffers_.empty()) {
    uint8_t* p = lockedRowBuffers_.back();
    lockedRowBuffers_.pop_back();
    lockedRowIndexes_.pop_back();
    fileBuffer_->UnmapBlock(p);
  }
}

// ---- Palette ----------------------------------------------------------------------------------

void TIMBitmap::GetPaletteEntry(int32_t index, TIMRGB& color) {
  if (index >= 0 && index < paletteCount_ && palette_) color = palette_[static_cast<size_t>(index)];
}

void TIMBitmap::SetPaletteEntry(int32_t index, const TIMRGB& color) {
  if (index < 0 || index >= paletteCount_ || !palette_) return;
  palette_[static_cast<size_t>(index)] = color;
  ApplyPaletteToVclBitmap();
}

// ---- Class-library bitmap storage ----------------------------------------------------------------

void TIMBitmap::WrapVclBitmap(TBitmap* bitmap, bool release) {
  if (release) ReleaseImage(true);
  if (!bitmap) return;
  // Pixels held in memory or in a file are unreachable once the TBitmap is
  // the storage.
  FreeMemoryAndFileStorage();
  if (ownedVclBitmap_.get() == bitmap) {
    vclBitmapWrapped_ = false;
  } else {
    ownedVclBitmap_.reset();
    vclBitmapWrapped_ = true;
  }
  vclBitmap_ = bitmap;
  location_ = imTBitmap;
  // Size and format come from the TBitmap (an alpha channel of another size
  // is reallocated with them).
  SyncFields(true);
}

void TIMBitmap::SyncWithVclBitmap() { SyncFields(false); }

void TIMBitmap::TakeVclRowLayout() {
  bitsPerPixel_ = PixelFormatBits[pixelFormat_];
  channelCount_ = PixelFormatChannels[pixelFormat_];
  rowLength_ = static_cast<int32_t>(vclBitmap_->RowBytes());
  if (pixelFormat_ == im8p) {
    if (!palette_) palette_.reset(new TIMRGB[256]());
    paletteCount_ = 256;
  } else {
    palette_.reset();
    paletteCount_ = 0;
  }
}

void TIMBitmap::SyncFields(bool force) {
  if (!vclBitmap_) return;
  TBitmap& v = *vclBitmap_;
  // Rows of 4, 15 or 16 bits have no pixel format here; reading them as
  // 24-bit rows would run past the TBitmap's pixels, so the TBitmap is turned
  // into 24 bits (keeping its colours) first.
  TPixelFormat pf = v.PixelFormat();
  if (pf == pf4bit || pf == pf15bit || pf == pf16bit) {
    v.SetPixelFormat(pf24bit);
    pf = pf24bit;
  }
  TIMPixelFormatKind f;
  switch (pf) {
    case pf1bit: f = im1g; break;
    case pf8bit: f = (isAlphaChannel_ || HasGrayColorTable(v)) ? im8g : im8p; break;
    case pf32bit: f = im32RGBX; break;
    default: f = im24RGB; break;
  }
  if (force || v.Width() != width_ || v.Height() != height_ || f != pixelFormat_) {
    width_ = v.Width();
    height_ = v.Height();
    pixelFormat_ = f;
    TakeVclRowLayout();
    if (alphaChannel_ && (alphaChannel_->width_ != width_ || alphaChannel_->height_ != height_))
      alphaChannel_->AllocateImage(width_, height_, im8g);
    RebuildRowTable();
  }
  rowLength_ = static_cast<int32_t>(v.RowBytes());
  if (height_ > 0 && (rowTable_.empty() || v.ScanLine(0) != rowTable_[0])) RebuildRowTable();
  if (f == im8p && palette_) {
    // The colour table read straight into the palette: the same entries
    // ReadVclPalette stores, without writing each one back to the TBitmap.
    TRGBQuad table[256];
    int n = v.GetDIBColorTable(0, 256, table);
    for (int i = 0; i < n; ++i) palette_[static_cast<size_t>(i)] = TIMRGB{table[i].rgbBlue, table[i].rgbGreen, table[i].rgbRed};
  }
}

void TIMBitmap::RebuildRowTable() {
  rowTable_.clear();
  if (!vclBitmap_) return;
  int32_t rows = vclBitmap_->Height();
  rowTable_.reserve(static_cast<size_t>(rows));
  for (int32_t y = 0; y < rows; ++y) rowTable_.push_back(vclBitmap_->ScanLine(y));
}

void TIMBitmap::ApplyPaletteToVclBitmap() {
  if (location_ != imTBitmap || paletteCount_ < 1 || !vclBitmap_ || !palette_) return;
  TPaletteEntry entries[256];
  int32_t n = std::min(paletteCount_, 256);
  for (int32_t i = 0; i < n; ++i) {
    const TIMRGB& c = palette_[static_cast<size_t>(i)];
    entries[i] = TPaletteEntry{c.Red, c.Green, c.Blue, 0};
  }
  vclBitmap_->SetPaletteEntries(0, n, entries);
}

TBitmap* TIMBitmap::GetVclBitmap() {
  SetLocation(imTBitmap);
  return vclBitmap_;
}

TCanvas* TIMBitmap::GetVclCanvas() {
  if (location_ != imTBitmap) SetLocation(imTBitmap);
  return vclBitmap_ ? &vclBitmap_->Canvas() : nullptr;
}

// ---- Size changes ------------------------------------------------------------------------------

void TIMBitmap::SetWidth(int32_t newWidth) {
  if (location_ == imTBitmap) SyncWithVclBitmap();
  if (newWidth == width_) return;
  if (alphaChannel_) alphaChannel_->SetWidth(newWidth);
  if (location_ == imTBitmap) {
    if (!vclBitmap_) {
      ownedVclBitmap_ = std::make_unique<TBitmap>();
      vclBitmap_ = ownedVclBitmap_.get();
    }
    vclBitmap_->SetWidth(newWidth);
    width_ = vclBitmap_->Width();
    rowLength_ = static_cast<int32_t>(vclBitmap_->RowBytes());
    RebuildRowTable();
    return;
  }
  if (pixelFormat_ == imNoFormat || height_ <= 0) {
    width_ = newWidth;
    return;
  }
  TIMBitmap aside;
  MoveStorageTo(aside);
  AllocateImage(newWidth, aside.height_, aside.pixelFormat_);
  TIMBitmapRows::Copy(aside, *this);
  // The palette belongs to the pixels and must survive the reallocation.
  TIMBitmapRows::CopyPalette(aside, *this);
  isAlphaChannel_ = aside.isAlphaChannel_;
  alphaChannel_ = std::move(aside.alphaChannel_);
  AllSet = false;
}

void TIMBitmap::SetHeight(int32_t newHeight) {
  if (location_ == imTBitmap) SyncWithVclBitmap();
  if (newHeight == height_) return;
  if (alphaChannel_) alphaChannel_->SetHeight(newHeight);
  if (location_ == imTBitmap) {
    if (!vclBitmap_) {
      ownedVclBitmap_ = std::make_unique<TBitmap>();
      vclBitmap_ = ownedVclBitmap_.get();
    }
    vclBitmap_->SetHeight(newHeight);
    height_ = vclBitmap_->Height();
    RebuildRowTable();
    return;
  }
  if (pixelFormat_ == imNoFormat || width_ <= 0) {
    height_ = newHeight;
    return;
  }
  TIMBitmap aside;
  MoveStorageTo(aside);
  AllocateImage(aside.width_, newHeight, aside.pixelFormat_);
  TIMBitmapRows::Copy(aside, *this);
  TIMBitmapRows::CopyPalette(aside, *this);
  isAlphaChannel_ = aside.isAlphaChannel_;
  alphaChannel_ = std::move(aside.alphaChannel_);
  AllSet = false;
}

void TIMBitmap::MoveRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dstX, int32_t dstY,
                              double fillValue) {
  int64_t w = static_cast<int64_t>(x2) - x1 + 1, h = static_cast<int64_t>(y2) - y1 + 1;
  if (w < 1 || h < 1 || w > std::numeric_limits<int32_t>::max() || h > std::numeric_limits<int32_t>::max()) return;
  TIMBitmap aside;
  aside.FileStorageThreshold = FileStorageThreshold;
  if (!aside.AllocateImage(static_cast<int32_t>(w), static_cast<int32_t>(h), GetPixelFormat())) return;
  CopyRectangleTo(aside, x1, y1, 0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h));
  FillRectangle(x1, y1, x2, y2, fillValue);
  aside.CopyRectangleTo(*this, 0, 0, dstX, dstY, static_cast<int32_t>(w), static_cast<int32_t>(h));
}

void TIMBitmap::ResizeCanvas(int32_t newWidth, int32_t newHeight, double fillValue, int32_t alphaFill,
                             int32_t horizAlign, int32_t vertAlign) {
  const int32_t oldWidth = GetWidth(), oldHeight = GetHeight();
  // Each placement step runs on the image with fillValue, then on the alpha
  // channel with alphaFill.
  auto onBoth = [&](auto&& step) {
    step(*this, fillValue);
    if (TIMBitmap* a = TIMBitmapRows::Alpha(*this)) step(*a, static_cast<double>(alphaFill));
  };
  onBoth([&](TIMBitmap& b, double fill) {
    if (newWidth < oldWidth) {
      if (horizAlign == 1) {
        int32_t d = (oldWidth - newWidth) / 2;
        b.MoveRectangle(d, 0, d + newWidth - 1, b.height_ - 1, 0, 0, fill);
      } else if (horizAlign == 2) {
        b.MoveRectangle(oldWidth - newWidth, 0, oldWidth - 1, b.height_ - 1, 0, 0, fill);
      }
    }
    if (newHeight < oldHeight) {
      if (vertAlign == 1) {
        int32_t d = (oldHeight - newHeight) / 2;
        b.MoveRectangle(0, d, b.width_ - 1, d + newHeight - 1, 0, 0, fill);
      } else if (vertAlign == 2) {
        b.MoveRectangle(0, oldHeight - newHeight, b.width_ - 1, oldHeight - 1, 0, 0, fill);
      }
    }
  });
  SetWidth(newWidth);
  SetHeight(newHeight);
  onBoth([&](TIMBitmap& b, double fill) {
    if (oldWidth < newWidth) {
      b.FillRectangle(oldWidth, 0, newWidth - 1, b.height_ - 1, fill);
      if (horizAlign == 1) b.MoveRectangle(0, 0, oldWidth - 1, oldHeight - 1, (newWidth - oldWidth) / 2, 0, fill);
      else if (horizAlign == 2) b.MoveRectangle(0, 0, oldWidth - 1, oldHeight - 1, newWidth - oldWidth, 0, fill);
    }
    if (oldHeight < newHeight) {
      b.FillRectangle(0, oldHeight, b.width_ - 1, newHeight - 1, fill);
      if (vertAlign == 1) b.MoveRectangle(0, 0, b.width_ - 1, oldHeight - 1, 0, (newHeight - oldHeight) / 2, fill);
      else if (vertAlign == 2) b.MoveRectangle(0, 0, b.width_ - 1, oldHeight - 1, 0, newHeight - oldHeight, fill);
    }
  });
}
