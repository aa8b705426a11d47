#include "platform/gdi/canvas/blit.h"

#include <algorithm>
#include <cstdlib>

#include "platform/codecs/dibcore.h"
#include "platform/gdi/canvas/gdidc.h"
#include "platform/gdi/canvas/regions.h"

bool StretchBlt(HDC dst, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy, int32_t sw,
                int32_t sh, uint32_t rop) {
  TCanvas* to = CanvasOfHandle(dst);
  if (to == nullptr) return false;
  TCanvas* from = CanvasOfHandle(src);
  if (from == nullptr) {
    if (RopUsesSource(rop)) return false;
    from = to;
  }
  const TRect d = Rect(x, y, static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + w, INT32_MIN, INT32_MAX)),
                       static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} + h, INT32_MIN, INT32_MAX)));
  const TRect s = Rect(sx, sy, static_cast<int32_t>(std::clamp<int64_t>(int64_t{sx} + sw, INT32_MIN, INT32_MAX)),
                       static_cast<int32_t>(std::clamp<int64_t>(int64_t{sy} + sh, INT32_MIN, INT32_MAX)));
  to->BlitFrom(d, from->Bitmap(), s, rop);
  return true;
}

bool BitBlt(HDC dst, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy, uint32_t rop) {
  return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

namespace {
// The part [first, first + count) of 0 .. size-1, as start and length.
bool Overlap(int64_t first, int64_t count, int64_t size, int64_t& start, int64_t& length) {
  if (count < 0) first += count, count = -count;
  start = std::max<int64_t>(first, 0);
  const int64_t end = std::min<int64_t>(first + count, size);
  length = end - start;
  return length > 0;
}
}  // namespace

int StretchDIBits(HDC dc, int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc, int32_t ySrc,
                  int32_t wSrc, int32_t hSrc, std::span<const uint8_t> bits, const TBitmapInfo* info, uint32_t usage,
                  uint32_t rop) {
  TCanvas* canvas = CanvasOfHandle(dc);
  if (canvas == nullptr || info == nullptr || usage != DIB_RGB_COLORS) return 0;
  const TBitmapInfoHeader& h = info->bmiHeader;
  if (h.biSize < 40 || h.biCompression != BI_RGB) return 0;
  int64_t rowBytes = 0;
  if (!dibcore::BlitRowsFit(h.biWidth, h.biHeight, h.biPlanes, h.biBitCount, bits.size(), rowBytes)) return 0;
  if (wDst == 0 || hDst == 0 || wSrc == 0 || hSrc == 0) return 0;
  const int64_t width = h.biWidth, height = h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight;
  const bool bottomUp = h.biHeight > 0;
  // The source rectangle in top-down picture rows, from (t0) to (t1) as a
  // rectangle's Top and Bottom (t1 < t0 mirrors): a bottom-up DIB counts
  // its rows from the bottom.
  const int64_t t0 = bottomUp ? height - ySrc - int64_t{hSrc} : ySrc;
  const int64_t t1 = bottomUp ? height - ySrc : int64_t{ySrc} + hSrc;
  int64_t left, cols, first, rows;
  if (!Overlap(xSrc, wSrc, width, left, cols) || !Overlap(std::min(t0, t1), std::llabs(t1 - t0), height, first, rows))
    return 0;
  // Only the overlapping part is converted; the rest of the source
  // rectangle lies outside the picture and draws nothing.
  TBitmap part;
  part.SetPixelFormat(pf24bit);
  part.SetSize(static_cast<int32_t>(cols), static_cast<int32_t>(rows));
  const uint32_t bpp = h.biBitCount;
  const size_t entries = bpp <= 8 ? std::min<size_t>(h.biClrUsed ? h.biClrUsed : (size_t{1} << bpp), 256) : 0;
  const dibcore::TChannel red(0x7C00, dibcore::TNarrowField::Shift), green(0x03E0, dibcore::TNarrowField::Shift),
      blue(0x001F, dibcore::TNarrowField::Shift);
  for (int64_t r = 0; r < rows; ++r) {
    const int64_t pictureRow = first + r;
    const int64_t stored = bottomUp ? height - 1 - pictureRow : pictureRow;
    const uint8_t* row = bits.data() + stored * rowBytes;
    uint8_t* out = part.ScanLine(static_cast<int32_t>(r));
    for (int64_t c = 0; c < cols; ++c) {
      const int64_t x = left + c;
      uint8_t b = 0, g = 0, rd = 0;
      if (bpp <= 8) {
        uint32_t index = 0;
        if (bpp == 1) index = (row[x >> 3] >> (7 - (x & 7))) & 1u;
        else if (bpp == 4) index = (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
        else index = row[x];
        if (index < entries) {
          const TRGBQuad& q = info->bmiColors[index];
          b = q.rgbBlue, g = q.rgbGreen, rd = q.rgbRed;
        }
      } else if (bpp == 16) {
        const uint32_t v = dibcore::Pixel16(row, x);
        b = blue.Get(v), g = green.Get(v), rd = red.Get(v);
      } else {
        const uint8_t* p = row + x * (bpp / 8);
        b = p[0], g = p[1], rd = p[2];
      }
      out[3 * c] = b, out[3 * c + 1] = g, out[3 * c + 2] = rd;
    }
  }
  // The source rectangle in the part's coordinates, keeping its extent
  // (and so the scale) whole.
  auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kRegionCoordLimit, kRegionCoordLimit)); };
  const TRect s = Rect(clamp32(xSrc - left), clamp32(t0 - first), clamp32(int64_t{xSrc} + wSrc - left), clamp32(t1 - first));
  const TRect d = Rect(xDst, yDst, clamp32(int64_t{xDst} + wDst), clamp32(int64_t{yDst} + hDst));
  canvas->BlitFrom(d, part, s, rop);
  return static_cast<int>(rows);
}

int SetPolyFillMode(HDC dc, int mode) {
  TCanvas* c = CanvasOfHandle(dc);
  if (c == nullptr || (mode != ALTERNATE && mode != WINDING)) return 0;
  const int before = c->PolyFillMode;
  c->PolyFillMode = mode;
  return before;
}
