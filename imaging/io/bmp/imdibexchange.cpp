// TIMBitmap to packed DIB, the red/blue exchanges and the pixel copy of
// class-library bitmaps.
#include "imaging/io/bmp/imdibexchange.h"

#include <algorithm>
#include <cstring>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/bitmap/imbitrun.h"
#include "imaging/io/common/imdebuglog.h"
#include "imaging/model/core/imutils.h"
#include "platform/sysutils.h"

namespace {
void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
int32_t PelsPerMeter(int32_t dpi) { return TruncClamp32(static_cast<long double>(dpi) * 39.3700787L); }
}  // namespace

TGlobalHandle CopyBitmaptoDIBEx(TIMBitmap& bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dpiX,
                                int32_t dpiY) {
  AppendDebugLog("_CopyBitmaptoDIBEx: begin");
  const TIMPixelFormatKind format = bitmap.GetPixelFormat();
  if (format != im1g && format != im8p && format != im8g && format != im24RGB) {
    AppendDebugLog("_CopyBitmaptoDIBEx: not supported pixel format, converting to 24bit and recurse");
    auto copy = std::make_unique<TIMBitmap>();
    copy->AssignFrom(bitmap);
    if (!copy->IsEmpty()) {
      copy->SetPixelFormat(im24RGB);
      if (copy->GetPixelFormat() != im24RGB) return TGlobalHandle();
      return CopyBitmaptoDIBEx(*copy, x1, y1, x2, y2, dpiX, dpiY);
    }
  }
  const int32_t bw = bitmap.GetWidth(), bh = bitmap.GetHeight();
  if (x2 == 0) x2 = bw;
  if (y2 == 0) y2 = bh;
  // The rectangle is kept inside the image: rows and bits outside it do not
  // exist to be copied.
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, bw);
  y2 = std::min(y2, bh);
  if (x2 <= x1 || y2 <= y1 || bitmap.IsEmpty()) return TGlobalHandle();
  if (format != im1g && format != im8p && format != im8g && format != im24RGB) return TGlobalHandle();
  const int32_t width = x2 - x1, height = y2 - y1;
  const int32_t bpp = PixelFormatBits[format];
  const int64_t rowLen = AlignedRowSize(width, bpp, 32);
  const int32_t tableSize = format == im1g ? 8 : format == im24RGB ? 0 : 1024;
  const int64_t blockSize = 44 + tableSize + rowLen * height;
  AppendDebugLog("_CopyBitmaptoDIBEx: allocate " + IntToStr(blockSize) + " bytes");
  TGlobalHandle handle = TGlobalHandle::Alloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<size_t>(blockSize));
  if (!handle) return handle;
  uint8_t* p = handle.Lock();
  std::memset(p, 0, static_cast<size_t>(blockSize));
  PutLE32(p, 40);
  PutLE32(p + 4, static_cast<uint32_t>(width));
  PutLE32(p + 8, static_cast<uint32_t>(height));
  PutLE16(p + 12, 1);
  PutLE32(p + 16, 0);
  PutLE32(p + 24, static_cast<uint32_t>(PelsPerMeter(dpiX)));
  PutLE32(p + 28, static_cast<uint32_t>(PelsPerMeter(dpiY)));
  uint8_t* table = p + 40;
  uint8_t* rows = table + tableSize;
  auto dibRow = [&](int32_t i) { return rows + rowLen * i; };  // i = 0 is the bottom row
  if (format == im1g) {
    AppendDebugLog("_CopyBitmaptoDIBEx: im1g");
    PutLE16(p + 14, 1);
    table[4] = table[5] = table[6] = 255;
    for (int32_t y = y2 - 1, i = 0; y >= y1; --y, ++i)
      CopyBitRun(dibRow(i), bitmap.RowPointer(y), 0, x1, width, bitmap.GetRowLength());
  } else if (format == im8p || format == im8g) {
    AppendDebugLog("_CopyBitmaptoDIBEx: im8g or im8p");
    PutLE16(p + 14, 8);
    for (int32_t i = 0; i < 256; ++i) {
      TIMRGB c{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
      if (format == im8p) {
        c = TIMRGB{};
        bitmap.GetPaletteEntry(i, c);
      }
      table[4 * i] = c.Blue;
      table[4 * i + 1] = c.Green;
      table[4 * i + 2] = c.Red;
    }
    for (int32_t y = y2 - 1, i = 0; y >= y1; --y, ++i)
      std::memcpy(dibRow(i), bitmap.RowPointer(y) + x1, static_cast<size_t>(width));
  } else {
    AppendDebugLog("_CopyBitmaptoDIBEx: im24RGB");
    PutLE16(p + 14, 24);
    for (int32_t y = y2 - 1, i = 0; y >= y1; --y, ++i)
      std::memcpy(dibRow(i), bitmap.RowPointer(y) + 3 * static_cast<ptrdiff_t>(x1), static_cast<size_t>(width) * 3);
  }
  handle.Unlock();
  return handle;
}

void SwapRedBlueRow(void* pixels, int32_t count) {
  auto* p = static_cast<uint8_t*>(pixels);
  for (int32_t i = 0; i < count; ++i) std::swap(p[3 * i], p[3 * i + 2]);
}

void CopySwapRedBlue(void* dest, const void* source, int32_t count) {
  if (count <= 0) return;
  std::memmove(dest, source, static_cast<size_t>(count) * 3);
  SwapRedBlueRow(dest, count);
}

void SwapRedBlueRow48(void* pixels, int32_t count) {
  auto* p = static_cast<uint8_t*>(pixels);
  for (int32_t i = 0; i < count; ++i) {
    std::swap(p[6 * i], p[6 * i + 4]);
    std::swap(p[6 * i + 1], p[6 * i + 5]);
  }
}

void SwapRedBluePalette(TIMRGB* palette, int32_t count) { SwapRedBlueRow(palette, count); }

void CopyVclBitmapPixels(const TBitmap& source, TBitmap& dest) {
  if (source.Width() == 0 || source.Height() == 0) {
    dest.SetPixelFormat(source.PixelFormat());
    dest.SetSize(1, 1);
    return;
  }
  if (dest.Width() != source.Width() || dest.Height() != source.Height() ||
      dest.PixelFormat() != source.PixelFormat()) {
    dest.SetSize(1, 1);
    dest.SetPixelFormat(source.PixelFormat());
    dest.SetSize(source.Width(), source.Height());
  }
  const size_t bytes = static_cast<size_t>(std::min(source.RowBytes(), dest.RowBytes()));
  for (int32_t y = 0; y < source.Height(); ++y) std::memcpy(dest.ScanLine(y), source.ScanLine(y), bytes);
}

std::unique_ptr<TBitmap> CloneVclBitmap(const TBitmap& source) {
  auto b = std::make_unique<TBitmap>();
  CopyVclBitmapPixels(source, *b);
  return b;
}
