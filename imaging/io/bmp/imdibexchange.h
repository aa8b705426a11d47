// Packed device-independent bitmaps, the form in which pictures travel
// through the clipboard, video frames and TIFF image annotations: a 40-byte
// info header, a colour table and the rows, each padded to 4 bytes, bottom
// row first. This module turns a TIMBitmap into such a block and decodes
// blocks of every common bit depth, bit-field layout, run-length coding and
// YUV video layout back into images; it also holds the red/blue exchanges
// of the codecs and the pixel copy of class-library bitmaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/model/core/imdefs.h"
#include "platform/globalmem.h"
#include "platform/gdi/canvas/graphics.h"

class TIMBitmap;
class TIMDibbitmap;

// Compression codes of the info header.
inline constexpr uint32_t kDibRgb = 0;
inline constexpr uint32_t kDibRle8 = 1;
inline constexpr uint32_t kDibRle4 = 2;
inline constexpr uint32_t kDibBitfields = 3;
// A FourCC compression code: the four characters in memory order.
constexpr uint32_t DibFourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// The rectangle x1 <= x < x2, y1 <= y < y2 of `bitmap` (x2 = 0: the width,
// y2 = 0: the height) as a packed DIB in a movable global block that the
// caller owns: im1g at 1 bit (colour table black, white), im8p and im8g at 8
// bits (the palette or 256 grays), im24RGB at 24 bits; every other format is
// converted to im24RGB on a copy first. The resolution is stored as pixels
// per metre, Trunc(dpi x 39.3700787). The block holds the header, the table,
// the rows and 4 bytes of zero padding. The rectangle is clipped to the
// image; an empty result (or memory that cannot be had) gives an empty
// handle. Every step is written to the debug log. (The leading underscore of
// the library's name is left out: C++ reserves such names.)
TGlobalHandle CopyBitmaptoDIBEx(TIMBitmap& bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dpiX,
                                int32_t dpiY);

// Decodes a packed DIB into `target`: im1g for 1-bit DIBs (a set bit is
// white whatever the colour table says), im24RGB for everything else.
//  - 1, 4, 8, 24 bits uncompressed; 4 and 8 bits through the colour table
//    (indexes past the table read black).
//  - 16 bits: uncompressed as 5-5-5, with bit fields through the three
//    masks; each channel is shifted to its top 8 bits (a 5-bit value v
//    becomes v x 8, so 0x7FFF gives (248, 248, 248)).
//  - 32 bits: uncompressed the first three bytes of each pixel are blue,
//    green, red; with bit fields the masks are honoured as for 16 bits.
//  - run-length coded 8 and 4 bits (compression 1 and 2).
//  - the YUV layouts IYU1, IYU2, UYVY, UYNV, cyuv, YUY2, YUNV, YVYU, Y41P,
//    Y211, CLJR, YVU9, YV12, I420 and IYUV (see YUVToRGB). A partial
//    macropixel at the end of a row and a chroma plane too narrow for a
//    pixel leave or take neutral values (black pixels, chroma 128).
// A negative height marks rows stored top-down. The header fields, the
// colour table, the masks and the rows are checked against the bytes the
// block has (and `bits`, when given, replaces the pixel data address with a
// block of `bitsSize` bytes); a header that fails, an image past the pixel
// budget (kMaxImagePixels), a missing row or an unknown layout leaves
// `target` empty.
// Returns biBitCount of the header, 0 when the block is too small to hold one.
uint16_t DecodeDIBToBitmap(const void* dib, size_t dibSize, TIMBitmap& target, const void* bits = nullptr,
                           size_t bitsSize = 0);
// The same from a global block, locked for the call.
uint16_t DecodeDIBToBitmap(TGlobalHandle& dib, TIMBitmap& target, const void* bits = nullptr, size_t bitsSize = 0);

// Draws a packed DIB 1:1 into `target`: a 1-bit DIB into a 1-bit target
// whose bit is set where the DIB's colour-table entry is nearer to white than
// to black; 4, 8, 16, 24 and 32-bit DIBs into a 24-bit target, converted as
// DecodeDIBToBitmap converts them. Layouts that cannot be drawn (YUV and
// other compressions, other bit counts, blocks that fail the checks) leave
// the target unchanged. Returns biBitCount, 0 for a block without a header.
uint16_t DrawDIBToDibbitmap(const void* dib, size_t dibSize, TIMDibbitmap& target, const void* bits = nullptr,
                            size_t bitsSize = 0);
uint16_t DrawDIBToDibbitmap(TGlobalHandle& dib, TIMDibbitmap& target, const void* bits = nullptr,
                            size_t bitsSize = 0);

// 8-bit Y, U (Cb) and V (Cr) to a blue-first pixel: d = (Y - 16) x 1.164,
// blue = d + 2.018 (U - 128), green = d - 0.813 (V - 128) - 0.391 (U - 128),
// red = d + 1.596 (V - 128), each to the nearest integer (halves to even)
// and clamped to 0..255.
TIMRGB YUVToRGB(int32_t y, int32_t u, int32_t v);

// Red and blue exchanges of the codecs.
void SwapRedBlueRow(void* pixels, int32_t count);      // 3-byte pixels in place
void CopySwapRedBlue(void* dest, const void* source, int32_t count);
void SwapRedBlueRow48(void* pixels, int32_t count);    // 6-byte pixels, words 0 and 2
void SwapRedBluePalette(TIMRGB* palette, int32_t count);

// Dest takes Source's size and pixel format (1 x 1 for an empty Source) and
// a copy of all its rows; colour tables are not copied.
void CopyVclBitmapPixels(const TBitmap& source, TBitmap& dest);
std::unique_ptr<TBitmap> CloneVclBitmap(const TBitmap& source);
