// Block transfers through device contexts: BitBlt and StretchBlt between
// canvases, StretchDIBits from a device-independent bitmap held by the
// caller, and the context's fill and stretch modes. Every copy keeps the
// rules of pixelrules.h (mirroring, HALFTONE weights, overlap safety).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/codecs/bmpformat.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/rasterops.h"
#include "platform/handles.h"

// The 40-byte header of a device-independent bitmap, field for field.
struct TBitmapInfoHeader {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;  // above 0: rows stored bottom-up; below 0: top-down
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 24;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;  // 0: all 2^bits entries of an indexed bitmap
  uint32_t biClrImportant = 0;
};

// The header with its colour table (entries past biClrUsed unused).
struct TBitmapInfo {
  TBitmapInfoHeader bmiHeader;
  std::array<TRGBQuad, 256> bmiColors{};
};

// The compressions of a bitmap header, as the BMP records name them.
using bmpfmt::BI_BITFIELDS;
using bmpfmt::BI_RGB;
using bmpfmt::BI_RLE4;
using bmpfmt::BI_RLE8;
enum : uint32_t { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };

// Copies w x h pixels from (sx, sy) of `src` to (x, y) of `dst` with the
// raster operation; `src` may be 0 when the operation does not read it.
bool BitBlt(HDC dst, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy, uint32_t rop);
// The same scaled from sw x sh; negative extents mirror.
bool StretchBlt(HDC dst, int32_t x, int32_t y, int32_t w, int32_t h, HDC src, int32_t sx, int32_t sy, int32_t sw,
                int32_t sh, uint32_t rop);
// Copies the source rectangle of an uncompressed DIB (1, 4, 8, 16 (5-5-5),
// 24 or 32 bits, colours from `info`'s table) scaled into the destination
// rectangle. The source rectangle counts rows from the picture's first
// stored row: the bottom row of a bottom-up DIB, as the system's call does.
// The header is checked against `bits` first; the number of rows copied,
// 0 for a bad context or header, unsupported compression or DIB_PAL_COLORS.
int StretchDIBits(HDC dc, int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst, int32_t xSrc, int32_t ySrc,
                  int32_t wSrc, int32_t hSrc, std::span<const uint8_t> bits, const TBitmapInfo* info, uint32_t usage,
                  uint32_t rop);

// The fill rule of Polygon (ALTERNATE or WINDING); returns the value
// before, 0 for a bad context or value.
int SetPolyFillMode(HDC dc, int mode);
