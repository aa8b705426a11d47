// Arithmetic and colour utilities shared by the whole imaging library: real
// to integer, minimum, maximum and clamping, swaps, colour packing between
// TColor and TIMRGB, luminance, bit access in 1-bit rows, RGB/HSL and the
// row conversions between bit depths used by the writers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "imaging/model/core/imdefs.h"
#include "imaging/model/core/improgress.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/sysutils.h"

// Bit i of a 1-bit row lives in byte i div 8 under mask BitMaskTable[i mod 8]:
// the most significant bit comes first.
inline constexpr uint8_t BitMaskTable[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// Entry b holds the eight 3-byte pixels of byte value b, most significant bit
// first: a set bit is (255, 255, 255), a clear one (0, 0, 0). Filled by
// BuildMonoExpandTable at start-up, all zero before.
extern std::array<std::array<uint8_t, 24>, 256> MonoExpandTable;
void BuildMonoExpandTable();
void ClearMonoExpandTable();

// Trunc(x), plus 1 when x has a positive fraction (-1.5 gives -1, 1.5 gives 2).
int32_t CeilToInt(long double x);
// Trunc(x), minus 1 when x has a negative fraction (-1.5 gives -2, 1.5 gives 1).
int32_t FloorToInt(long double x);

inline void SwapInt64(int64_t& a, int64_t& b) { std::swap(a, b); }
inline void SwapInts(int32_t& a, int32_t& b) { std::swap(a, b); }
inline void SwapBytes(uint8_t& a, uint8_t& b) { std::swap(a, b); }

constexpr TIMCMYK MakeCMYK(uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black) {
  return TIMCMYK{cyan, magenta, yellow, black};
}
constexpr TIMRGB MakeRGB(uint8_t r, uint8_t g, uint8_t b) { return TIMRGB{b, g, r}; }
// (R x GrayWeightRed + G x GrayWeightGreen + B x GrayWeightBlue) div 100.
int32_t RGBToGray(const TIMRGB& color);
// Bytes 0 and 2 exchanged and byte 3 cleared: 0x00BBGGRR <-> 0x00RRGGBB.
constexpr int32_t SwapRedBlue32(int32_t value) {
  auto v = static_cast<uint32_t>(value);
  return static_cast<int32_t>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}
// A TColor (system colours resolved) as a blue-first pixel.
void ColorToRGBPixel(TColor color, TIMRGB& pixel);
TIMRGB ColorToRGBPixel(TColor color);
// 0xAARRGGBB after resolving system colours.
uint32_t ColorToARGB(TColor color, uint8_t alpha);

constexpr double MinDouble(double a, double b) { return b >= a ? a : b; }
constexpr double MaxDouble(double a, double b) { return b > a ? b : a; }
constexpr int32_t IMax(int32_t a, int32_t b) { return a < b ? b : a; }
constexpr int32_t IMin(int32_t a, int32_t b) { return b < a ? b : a; }
// Low when value <= low; else value when value < high; else high.
constexpr int32_t ClampInt(int32_t value, int32_t low, int32_t high) {
  return value <= low ? low : value < high ? value : high;
}
constexpr int32_t ClampByte(int32_t value) { return value < 0 ? 0 : value < 256 ? value : 255; }
// A 64-bit value held to the 32-bit range.
constexpr int32_t ClampTo32(int64_t value) {
  return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}
// The sum of two 32-bit coordinates, held to the 32-bit range.
constexpr int32_t Sum32(int64_t a, int64_t b) { return ClampTo32(a + b); }
// The nearest integer (exact halves to the even one) of a value the caller
// keeps inside the 32-bit range (the rotation engines' sizes and steps).
inline int32_t Nearest32(long double v) { return static_cast<int32_t>(Round(v)); }
constexpr bool SameRGB(const TIMRGB& a, const TIMRGB& b) {
  return a.Blue == b.Blue && a.Green == b.Green && a.Red == b.Red;
}
void OrderRect(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);

// Bit `index` of a 1-bit row: the mask value when set, else 0.
inline int32_t TestBit(const void* buffer, int32_t index) {
  return static_cast<const uint8_t*>(buffer)[index >> 3] & BitMaskTable[index & 7];
}
inline void SetBitValue(void* buffer, int32_t index, bool value) {
  auto* p = static_cast<uint8_t*>(buffer) + (index >> 3);
  if (value) *p = static_cast<uint8_t>(*p | BitMaskTable[index & 7]);
  else *p = static_cast<uint8_t>(*p & ~BitMaskTable[index & 7]);
}

// Hue, saturation and lightness, each 0..1.
void RGBToHSL(const TIMRGB& color, double& h, double& s, double& l);
double HueToChannel(double h, double m2, double m1);
void HSLToRGB(double h, double s, double l, TIMRGB& pixel);

// Dest becomes the pf24bit expansion of the 1-bit Source (set bits white).
// Progress.Step becomes 100 / (height + 0.5); after each row
// Progress.Report(rows done).
void ExpandMonoVclBitmap(const TBitmap& source, TBitmap& dest, ProgressRecord& progress);

// The palette index of a colour, as a quantizer gives it.
using TColorIndexFunction = std::function<int32_t(const TIMRGB& color)>;
// Converts one row of `width` pixels from sourceBits to destBits (1, 4, 8,
// 24 and 32 as source; 1, 4, 8 and 24 as destination). Bits are most
// significant first, nibbles high first; 4-bit and 8-to-1-bit outputs are
// ORed in, so the caller passes a zeroed row. Returns the destination row's
// bytes: (w + 7) div 8, (w + 1) div 2, w or 3 w for 1, 4, 8 or 24 bits.
int32_t ConvertRowBits(const uint8_t* source, uint8_t* dest, int32_t sourceBits, int32_t destBits, int32_t width,
                       const TIMRGB* palette, const TColorIndexFunction& colorIndex);
