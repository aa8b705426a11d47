// Raster operations shared by the canvas, the blits and the metafile player:
// binary operations of a pen with the destination (the sixteen R2_ codes)
// and ternary operations of a pattern, a source and the destination (the
// 256 raster-operation codes), on 24-bit colour values 0x00BBGGRR.
#pragma once

#include <cstdint>

#include "platform/gdi/canvas/graphics.h"

// Binary raster codes as device contexts number them (R2_BLACK = 1 ...
// R2_WHITE = 16): bit k of (code - 1) says whether the pair (pen, dest) =
// ((k >> 1) & 1, k & 1) read as (0,0)->bit 0 ... gives 1. Out-of-range codes
// wrap into 1..16.
inline uint32_t ApplyRop2(int code, uint32_t pen, uint32_t dest) {
  const int t = (code - 1) & 15;
  uint32_t out = 0;
  if (t & 1) out |= ~pen & ~dest;
  if (t & 2) out |= ~pen & dest;
  if (t & 4) out |= pen & ~dest;
  if (t & 8) out |= pen & dest;
  return out & 0xFFFFFF;
}

constexpr int R2_COPYPEN = 13;

// The binary raster code of a pen mode.
inline int PenModeRop2(TPenMode mode) {
  // pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot,
  // pmMaskPenNot, pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask,
  // pmNotMask, pmXor, pmNotXor
  static constexpr int kCodes[16] = {1, 16, 11, 6, 13, 4, 14, 5, 12, 3, 15, 2, 9, 8, 7, 10};
  return kCodes[mode & 15];
}

// Ternary raster operations: the code's byte 2 is the truth table, bit
// (p << 2 | s << 1 | d) giving the result for pattern p, source s, dest d.
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCPAINT = 0x00EE0086;
constexpr uint32_t SRCAND = 0x008800C6;
constexpr uint32_t SRCINVERT = 0x00660046;
constexpr uint32_t SRCERASE = 0x00440328;
constexpr uint32_t NOTSRCCOPY = 0x00330008;
constexpr uint32_t NOTSRCERASE = 0x001100A6;
constexpr uint32_t MERGECOPY = 0x00C000CA;
constexpr uint32_t MERGEPAINT = 0x00BB0226;
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t PATPAINT = 0x00FB0A09;
constexpr uint32_t PATINVERT = 0x005A0049;
constexpr uint32_t DSTINVERT = 0x00550009;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;

inline uint32_t ApplyRop3(uint32_t rop, uint32_t pattern, uint32_t source, uint32_t dest) {
  const uint32_t t = (rop >> 16) & 0xFF;
  uint32_t out = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(t & (1u << i))) continue;
    out |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) & ((i & 1) ? dest : ~dest);
  }
  return out & 0xFFFFFF;
}

// Whether the result depends on the source, and on the destination.
constexpr bool RopUsesSource(uint32_t rop) {
  const uint32_t t = (rop >> 16) & 0xFF;
  return ((t >> 2) & 0x33) != (t & 0x33);
}
constexpr bool RopUsesDest(uint32_t rop) {
  const uint32_t t = (rop >> 16) & 0xFF;
  return ((t >> 1) & 0x55) != (t & 0x55);
}
constexpr bool RopUsesPattern(uint32_t rop) {
  const uint32_t t = (rop >> 16) & 0xFF;
  return ((t >> 4) & 0x0F) != (t & 0x0F);
}
