#include "imaging/model/bitmap/imdib.h"

#include <limits>
#include <new>

#include "imaging/model/bitmap/imtempfile.h"

namespace {

// ((width x bits + 31) shr 5) shl 2 in 64 bits; -1 when a row would reach
// 2^31 bits or the block would not fit in memory.
int64_t RowLengthAndSize(int32_t width, int32_t height, int32_t bits, int64_t& size) {
  int64_t rowBits = static_cast<int64_t>(width) * bits;
  if (width < 0 || height < 0 || bits < 0 || rowBits >= kMaxBitmapRowBits) return -1;
  int64_t row = ((rowBits + 31) >> 5) << 2;
  size = row * height;
  return row;
}
}  // namespace

TIMPixelFormatKind TIMDibbitmap::GetPixelFormat() {
  if (BitCount == 1) return im1g;
  if (BitCount == 24) return im24RGB;
  return imNoFormat;
}

bool TIMDibbitmap::AllocateImage(int32_t width, int32_t height, TIMPixelFormatKind format) {
  if (format == im1g) return AllocateDib(width, height, 1);
  if (format == im24RGB) return AllocateDib(width, height, 24);
  return false;
}

void TIMDibbitmap::AssignFrom(TObject* source) {
  auto* src = dynamic_cast<TIMDibbitmap*>(source);
  if (!src || src == this) return;
  if (!AllocateDib(src->Width, src->Height, src->BitCount)) return;
  if (!bits_ || !src->bits_) return;
  std::copy_n(src->bits_.get(), static_cast<size_t>(RowLength) * static_cast<size_t>(Height), bits_.get());
}

bool TIMDibbitmap::AllocateDib(int32_t width, int32_t height, int32_t bitCount) {
  if (width < 1 || height < 1) return false;
  FreeDib();
  Width = width;
  Height = height;
  BitCount = bitCount;
  int64_t size = 0;
  int64_t row = RowLengthAndSize(width, height, bitCount, size);
  if (row < 0 || row > std::numeric_limits<int32_t>::max() || size > std::numeric_limits<uint32_t>::max()) return false;
  RowLength = static_cast<int32_t>(row);
  BitmapInfo.biBitCount = static_cast<uint16_t>(bitCount);
  BitmapInfo.biWidth = width;
  BitmapInfo.biHeight = height;
  BitmapInfo.biSizeImage = static_cast<uint32_t>(size);
  bits_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]());
  return bits_ != nullptr;
}

void TIMDibbitmap::FreeDib() {
  bits_.reset();
  Width = Height = BitCount = 0;
}

TIMWorkBitmap::TIMWorkBitmap(int32_t width, int32_t height, int32_t bitsPerPixel) {
  if (width > 0 && height > 0) Allocate(width, height, bitsPerPixel);
}

void TIMWorkBitmap::Allocate(int32_t width, int32_t height, int32_t bitsPerPixel) {
  if (width == Width && height == Height && bitsPerPixel == BitsPerPixel) return;
  FreeRows();
  Width = width;
  Height = height;
  BitsPerPixel = bitsPerPixel;
  int64_t size = 0;
  int64_t row = RowLengthAndSize(width, height, bitsPerPixel, size);
  if (row < 0 || row > std::numeric_limits<int32_t>::max()) return;
  RowLength = static_cast<int32_t>(row);
  void* p = HybridAlloc(static_cast<size_t>(size));
  Pixels = static_cast<uint8_t*>(p);
}

void TIMWorkBitmap::FreeRows() {
  if (Pixels) {
    void* p = Pixels;
    HybridFree(p);
  }
  Pixels = nullptr;
  Width = Height = BitsPerPixel = RowLength = 0;
}
