// Stateless helpers of the imaging library that many modules share: folders,
// bit masks and row sizes, bit and byte order, powers, the cosine table,
// Base64 lines, point geometry, gray colour tables of class-library bitmaps,
// callback sorting, locale-proof number text and YCbCr colour; plus the
// start-up and shutdown of this unit's globals.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "imaging/model/core/imdefs.h"
#include "platform/classes.h"
#include "platform/gdi/canvas/graphics.h"

class TIMBitmap;

// ---- Unit globals ------------------------------------------------------------------
// Storage threshold for new bitmaps (bytes of pixel data above which memory
// storage moves to a temporary file); -1 = not set, each bitmap then derives
// its own from the physical memory. 0 until the unit has started, so a
// bitmap made before start-up keeps every image in a temporary file.
extern int64_t GlobalStorageThreshold;
// 256 blend weights, nearest integer (halves to even) to 64 - cos(i pi / 255) x 64.
extern std::array<int32_t, 256> CosineRamp;
// The picture behind the parameters dialog's controls: 1 striped, 2 noise,
// any other value none. 0 after start-up.
extern uint8_t PreviewBackgroundStyle;

// Start-up: GlobalStorageThreshold := -1, then the cosine table. Shutdown
// clears both. The word table is filled by the caller of these.
void StartupImUtils();
void ShutdownImUtils();

// ---- Files and folders ----------------------------------------------------------------
bool IsDirectory(const std::string& path);
// Creates `path` with every missing parent ("/" separates folders). An empty
// path at any level raises Exception "Cannot Create Directory"; failures to
// create a folder are not reported.
void CreateDirectoryPath(const std::string& path);

// ---- Bits, sizes and byte order --------------------------------------------------------
// Consecutive set bits from the lowest set bit; 0 for 0, 32 for all ones.
int32_t MaskRunLength(uint32_t mask);
// -1 for 0; the bit's index when one bit is set; else one more than the
// index of the highest set bit.
int32_t MaskUpperBound(uint32_t value);
// Bytes of one row of `width` pixels at `bitsPerPixel`, padded to a multiple
// of `alignBits` bits. Computed in 64 bits, so widths whose bit count reaches
// 2^31 give their true size instead of wrapping; callers that allocate check
// that limit themselves. 0 for a non-positive width or alignment.
int64_t AlignedRowSize(int32_t width, int32_t bitsPerPixel, int32_t alignBits);
// Bits per pixel of a class-library format: 1, 4, 8, 15, 16, 24, 32; 0 for
// pfDevice and pfCustom.
int32_t VclPixelFormatBits(TPixelFormat format);
int64_t VclRowSize(int32_t width, TPixelFormat format);
void ReverseBits8(uint8_t& value);
void ReverseBits32(uint32_t& value);
constexpr uint16_t ByteSwap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
constexpr uint32_t ByteSwap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
constexpr uint16_t ByteSwap16If(uint16_t v, bool swap) { return swap ? ByteSwap16(v) : v; }
constexpr uint32_t ByteSwap32If(uint32_t v, bool swap) { return swap ? ByteSwap32(v) : v; }
// 2^bitsPerSample multiplied together samplesPerPixel times, wrapping in 32
// bits (8 x 4 gives 0).
int32_t ColorCountForDepth(int32_t bitsPerSample, int32_t samplesPerPixel);

// ---- Powers ---------------------------------------------------------------------------
long double FloatIntPower(int32_t n, long double base);
long double FloatPower(long double base, long double exponent);
double DoublePower(double x, double y);

// ---- Small choices ----------------------------------------------------------------------
constexpr int32_t ChooseInt(bool flag, int32_t ifTrue, int32_t ifFalse) { return flag ? ifTrue : ifFalse; }
constexpr int32_t SelectInt(bool condition, int32_t a, int32_t b) { return condition ? a : b; }
constexpr double SelectFloat(bool condition, double a, double b) { return condition ? a : b; }

// ---- Output and system ------------------------------------------------------------------
void BuildCosineRamp();
// Standard Base64 of the first `count` (1..3) bytes of `in` into four
// characters, the missing bytes taken as 0 and their characters "=".
void Base64EncodeGroup(const uint8_t in[3], char out[4], int count);
// Writes `stream` from its position to its end as Base64 lines of
// lineLength / 4 groups (compared as reals), each ended by CR LF.
void WriteBase64Lines(TStream& stream, TStream& text, int32_t lineLength);
// Tries to open the clipboard (for the calling task) up to 10 times, 20 ms
// apart on the window thread's clock; true when open (the caller closes it),
// false when another holder kept it through all ten tries.
bool OpenClipboardRetry();
bool IsPrimaryButtonDown();
// 1 for "http://", 2 "https://", 3 "ftp://" at the start (letter case
// ignored), else 0.
int32_t UrlProtocolKind(const std::string& text);

// ---- Geometry ------------------------------------------------------------------------------
// Rotates points 0..highIndex about the centre by `angle` degrees; with
// a = -angle x pi / 180 each point becomes centre + Trunc of the rotated offset.
void RotatePoints(TPoint* points, int32_t highIndex, int32_t centerX, int32_t centerY, double angle);
// Even-odd test against the polygon of points 0..highIndex: a point on a
// left or bottom edge is inside, on a right or top edge outside.
bool PointInPolygon(int32_t x, int32_t y, const TPoint* points, int32_t highIndex);
// The same test against `count` points mapped to
// (offsetX + (x - originX) x scaleX, offsetY + (y - originY) x scaleY).
bool PointInScaledPolygon(int32_t x, int32_t y, const TPoint* points, int32_t count, int32_t originX,
                          int32_t originY, int32_t offsetX, int32_t offsetY, double scaleX, double scaleY);

// ---- Class-library colour tables ------------------------------------------------------------
// All 256 colour-table entries of an 8-bit bitmap become (i, i, i).
void SetGrayColorTable(TBitmap& bitmap);
// True when every colour-table entry (up to 256) has red = green = blue =
// its index; also for a bitmap without entries.
bool HasGrayColorTable(const TBitmap& bitmap);
// For a pf8bit bitmap and an im8p image: colour-table entry i becomes palette
// entry i of the image.
void ReadVclPalette(const TBitmap& bitmap, TIMBitmap& image);

// ---- Sorting ---------------------------------------------------------------------------------
using TSortCompare = std::function<int32_t(int32_t i, int32_t j)>;
using TSortExchange = std::function<void(int32_t i, int32_t j)>;
// Quicksort of the indexes 0..count-1 through the callbacks: not stable, the
// order of equal items follows from its exact steps (the pivot index follows
// its item across exchanges). Nothing for count < 1.
void SortWithCallbacks(int32_t count, const TSortCompare& compare, const TSortExchange& exchange);
void SortRangeWithCallbacks(int32_t lo, int32_t hi, const TSortCompare& compare, const TSortExchange& exchange);

// ---- Numbers as text --------------------------------------------------------------------------
// The runtime's general float text (shortest form with up to 15 significant
// digits, exponent form for large and small magnitudes) with "." as decimal
// point whatever the locale.
std::string FloatToStrDot(double value);
// Text to float accepting "." or "," as decimal separator; `def` when the
// text is no number either way.
double ParseFloatEitherSeparator(const std::string& text, double def);

// ---- Colour ----------------------------------------------------------------------------------------
// JPEG's YCbCr to RGB: each channel truncated toward zero, then clamped.
TIMRGB YCbCrToRGB(uint8_t y, uint8_t cb, uint8_t cr);

// ---- Drawing -------------------------------------------------------------------------------------
// A 3D frame: top and left lines in one colour, bottom and right in the
// other, drawn with a solid 1-pixel copy pen (end points left out as lines do).
void DrawFrame3D(TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor topLeftColor,
                 TColor bottomRightColor);
