// TIMMask drawing for the viewer: the inverted overlay, the marching-ants
// outline and the dimming of the unselected area, all working on a copy of
// the mask scaled to the view in 14-bit fixed point.
#include <algorithm>
#include <cstring>

#include "imaging/model/core/imarith.h"
#include "imaging/model/mask/immask.h"
#include "platform/sysutils.h"

namespace {
int64_t ScaledRowBytes(int32_t width, int32_t bitsPerPixel) {
  return ((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32) * 4;
}

// Source step per destination pixel in 14-bit fixed point:
// Trunc(src / dest x 16384).
int64_t FixedStep(int32_t src, int32_t dest) {
  return static_cast<int64_t>(static_cast<long double>(src) / dest * 16384.0L);
}

bool BufferBit(const uint8_t* row, int32_t bitsPerPixel, int32_t x) {
  return bitsPerPixel == 1 ? TestBit(row, x) != 0 : row[x] != 0;
}
}  // namespace

uint8_t* TIMMask::ScaledRowPointer(int32_t row) {
  if (scaled_.empty() || row < 0 || row >= ScaledHeight) return nullptr;
  return scaled_.data() + static_cast<ptrdiff_t>(scaledRowLength_) * (ScaledHeight - 1 - row);
}

void TIMMask::PrepareScaledCache(int32_t width, int32_t height) {
  if (width == ScaledWidth && height == ScaledHeight && !scaled_.empty()) return;
  const int64_t row = ScaledRowBytes(width, BitsPerPixel);
  scaled_.assign(static_cast<size_t>(row) * static_cast<size_t>(height), 0);
  scaledRowLength_ = static_cast<int32_t>(row);
  ScaledWidth = width;
  ScaledHeight = height;
}

void TIMMask::ScaleRectToBuffer(int32_t bitsPerPixel, uint8_t* buffer, int32_t destWidth, int32_t destHeight,
                                int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight) const {
  if (destWidth < 1 || destHeight < 1 || buffer == nullptr) return;
  const int64_t rowBytes = ScaledRowBytes(destWidth, bitsPerPixel);
  std::memset(buffer, 0, static_cast<size_t>(rowBytes) * static_cast<size_t>(destHeight));
  if (IsEmpty() || !bits_ || srcWidth < 1 || srcHeight < 1) return;
  const int64_t xstep = FixedStep(srcWidth, destWidth);
  const int64_t ystep = FixedStep(srcHeight, destHeight);
  const int64_t c1 = std::max<int64_t>((static_cast<int64_t>(X1) - srcX) * destWidth / srcWidth, 0);
  const int64_t c2 = std::min<int64_t>((static_cast<int64_t>(X2) - srcX + 1) * destWidth / srcWidth, destWidth - 1);
  const int64_t r1 = std::max<int64_t>((static_cast<int64_t>(Y1) - srcY) * destHeight / srcHeight, 0);
  const int64_t r2 =
      std::min<int64_t>((static_cast<int64_t>(Y2) - srcY + 1) * destHeight / srcHeight, destHeight - 1);
  if (c2 < c1 || r2 < r1) return;
  for (int64_t r = r1; r <= r2; ++r) {
    const int64_t sy = ((r * ystep) >> 14) + srcY;
    if (sy < 0 || sy >= Height) continue;
    const uint8_t* src = RowPointer(static_cast<int32_t>(sy));
    uint8_t* dst = buffer + rowBytes * (destHeight - 1 - r);
    for (int64_t c = c1; c <= c2; ++c) {
      const int64_t sx = ((c * xstep) >> 14) + srcX;
      if (sx < 0 || sx >= Width) continue;
      if (bitsPerPixel == 1) {
        if (BufferBit(src, BitsPerPixel, static_cast<int32_t>(sx))) SetBitValue(dst, static_cast<int32_t>(c), true);
      } else {
        dst[c] = BitsPerPixel == 8 ? src[sx] : (TestBit(src, static_cast<int32_t>(sx)) ? 255 : 0);
      }
    }
  }
}

void TIMMask::DrawInverted(TCanvas& canvas, int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
                           int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight) {
  if (IsEmpty() || BitsPerPixel != 1 || !bits_) return;
  if (destWidth < 1 || destHeight < 1 || srcWidth < 1 || srcHeight < 1) return;
  BitmapInfo.biWidth = Width;
  BitmapInfo.biHeight = Height;
  TBitmap& target = canvas.Bitmap();
  const int32_t x0 = std::max(destX, 0), y0 = std::max(destY, 0);
  const int64_t xe = std::min<int64_t>(static_cast<int64_t>(destX) + destWidth, target.Width());
  const int64_t ye = std::min<int64_t>(static_cast<int64_t>(destY) + destHeight, target.Height());
  for (int64_t y = y0; y < ye; ++y) {
    const int64_t sy = srcY + (y - destY) * srcHeight / destHeight;
    if (sy < 0 || sy >= Height) continue;
    const uint8_t* row = RowPointer(static_cast<int32_t>(sy));
    for (int64_t x = x0; x < xe; ++x) {
      const int64_t sx = srcX + (x - destX) * srcWidth / destWidth;
      if (sx < 0 || sx >= Width || !TestBit(row, static_cast<int32_t>(sx))) continue;
      // A set bit is white in the colour table: XOR with white inverts.
      TColor c = canvas.Pixels(static_cast<int32_t>(x), static_cast<int32_t>(y));
      canvas.SetPixels(static_cast<int32_t>(x), static_cast<int32_t>(y), c ^ 0xFFFFFF);
    }
  }
}

void TIMMask::DrawEdges(TCanvas& canvas, int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
                        int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight, int32_t phase,
                        TColor colorA, TColor colorB) {
  if (destWidth < 1 || destHeight < 1 || IsEmpty() || !bits_) return;
  const TIMRGB rgbA = ColorToRGBPixel(colorA);
  const TIMRGB rgbB = ColorToRGBPixel(colorB);
  PrepareScaledCache(destWidth, destHeight);
  ScaleRectToBuffer(BitsPerPixel, scaled_.data(), destWidth, destHeight, srcX, srcY, srcWidth, srcHeight);
  if (srcWidth < 1 || srcHeight < 1) return;
  const int64_t xstep = FixedStep(srcWidth, destWidth);
  const int64_t ystep = FixedStep(srcHeight, destHeight);
  if (xstep < 1 || ystep < 1) return;
  const int64_t r1 = std::max<int64_t>(((static_cast<int64_t>(Y1) - srcY) * 16384) / ystep, 0);
  const int64_t r2 =
      std::min<int64_t>(((static_cast<int64_t>(Y2) - srcY + 1) * 16384) / ystep + 1, destHeight - 1);
  const int64_t c1 = std::max<int64_t>(((static_cast<int64_t>(X1) - srcX) * 16384) / xstep, 0);
  const int64_t c2 =
      std::min<int64_t>(((static_cast<int64_t>(X2) - srcX + 1) * 16384) / xstep + 1, destWidth - 1);
  canvas.Pen.Style = psSolid;
  canvas.Pen.Mode = pmCopy;
  uint8_t* pixel = pixelBitmap_->ScanLine(0);
  const int32_t bpp = BitsPerPixel;
  for (int64_t r = r1; r <= r2; ++r) {
    const uint8_t* row = ScaledRowPointer(static_cast<int32_t>(r));
    const int64_t sr = srcY + ((r * ystep) >> 14);
    for (int64_t c = c1; c <= c2; ++c) {
      if (!BufferBit(row, bpp, static_cast<int32_t>(c))) continue;
      const int64_t sc = srcX + ((c * xstep) >> 14);
      bool edge;
      if (c == 0) {
        edge = sc <= X1;
      } else if (c == c2) {
        edge = sc >= X2 || srcWidth == Width;
      } else if (r == 0) {
        edge = sr <= Y1;
      } else if (r == r2) {
        edge = sr >= Y2 || srcHeight == Height;
      } else {
        edge = false;
        for (int64_t nr = std::max<int64_t>(r - 1, 0); nr <= std::min<int64_t>(r + 1, destHeight - 1) && !edge; ++nr) {
          const uint8_t* nrow = ScaledRowPointer(static_cast<int32_t>(nr));
          for (int64_t nc = c - 1; nc <= c + 1; ++nc)
            if (!BufferBit(nrow, bpp, static_cast<int32_t>(nc))) {
              edge = true;
              break;
            }
        }
      }
      if (!edge) continue;
      const int64_t px = destX + c, py = destY + r;
      const TIMRGB& rgb = ((px + py + phase) & 7) < 4 ? rgbB : rgbA;
      pixel[0] = rgb.Blue;
      pixel[1] = rgb.Green;
      pixel[2] = rgb.Red;
      canvas.Draw(static_cast<int32_t>(px), static_cast<int32_t>(py), *pixelBitmap_);
    }
  }
}

void TIMMask::MarkOuterArea(TBitmap& bitmap, int32_t destX, int32_t destY, int32_t destWidth, int32_t destHeight,
                            int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight) {
  if (destWidth < 1 || destHeight < 1 || IsEmpty() || !bits_) return;
  if (bitmap.PixelFormat() != pf24bit) return;
  int64_t sx0 = srcX, sy0 = srcY, dx0 = destX, dy0 = destY;
  if (dy0 < 0) {
    sy0 += Round(static_cast<long double>(-dy0) * srcHeight / destHeight);
    dy0 = 0;
  }
  if (dx0 < 0) {
    sx0 += Round(static_cast<long double>(-dx0) * srcWidth / destWidth);
    dx0 = 0;
  }
  if (sx0 < std::numeric_limits<int32_t>::min() || sx0 > std::numeric_limits<int32_t>::max() ||
      sy0 < std::numeric_limits<int32_t>::min() || sy0 > std::numeric_limits<int32_t>::max())
    return;
  PrepareScaledCache(destWidth, destHeight);
  ScaleRectToBuffer(BitsPerPixel, scaled_.data(), destWidth, destHeight, static_cast<int32_t>(sx0),
                    static_cast<int32_t>(sy0), srcWidth, srcHeight);
  if (srcWidth < 1 || srcHeight < 1) return;
  const int64_t xstep = FixedStep(srcWidth, destWidth);
  const int64_t ystep = FixedStep(srcHeight, destHeight);
  if (xstep < 1 || ystep < 1) return;
  const int64_t i1 = std::max<int64_t>(((0 - sy0) * 16384) / ystep, 0);
  const int64_t i2 = std::min<int64_t>({((Height - sy0) * 16384) / ystep + 1, destHeight - 1,
                                        static_cast<int64_t>(bitmap.Height()) - 1});
  const int64_t j1 = std::max<int64_t>(((0 - sx0) * 16384) / xstep, 0);
  const int64_t j2 = std::min<int64_t>({((Width - sx0) * 16384) / xstep + 1, destWidth - 1,
                                        static_cast<int64_t>(bitmap.Width()) - 1});
  const int32_t bpp = BitsPerPixel;
  for (int64_t i = i1; i <= i2; ++i) {
    const int64_t by = dy0 + i;
    if (by >= bitmap.Height()) break;
    uint8_t* out = bitmap.ScanLine(static_cast<int32_t>(by));
    const uint8_t* row = ScaledRowPointer(static_cast<int32_t>(i));
    for (int64_t j = j1; j <= j2; ++j) {
      const int64_t bx = dx0 + j;
      if (bx >= bitmap.Width()) break;
      if (BufferBit(row, bpp, static_cast<int32_t>(j))) continue;
      if ((i & 1) != (j & 1)) continue;
      std::memset(out + 3 * bx, 97, 3);
    }
  }
}
