// The vocabulary every part of the imaging library speaks: pixel formats with
// their sizes and byte layouts, storage locations, the colour records, the
// resampling filters, the progress event and the luminance weights.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "imaging/model/core/msglanguage.h"
#include "platform/codecs/pixelbudget.h"  // kMaxImagePixels, WithinPixelBudget: the one pixel budget of every reader
#include "platform/tobject.h"

// Pixel formats. Layout of one pixel in a row:
//  im1g      8 pixels per byte, most significant bit leftmost; set = white.
//  im8p      index into the bitmap's 256-entry TIMRGB palette.
//  im8g      gray 0 black .. 255 white; also every alpha channel (0 transparent).
//  im16gray  unsigned 16-bit word (machine order), 0 black .. 65535 white.
//  im24RGB   bytes blue, green, red.
//  im32f     single-precision float gray, 0.0 black .. 1.0 white.
//  imCMYK    a TIMCMYK: bytes cyan, magenta, yellow, black, each 255 - ink.
//  imRGB48   16-bit words red, green, blue (opposite order to im24RGB).
//  imCIELab  byte L* x 2.5 (0..250), signed byte a*, signed byte b*.
//  im32RGBX  bytes blue, green, red and a fourth byte; conversions set it to
//            255, fills leave it as it was.
enum TIMPixelFormatKind : uint8_t {
  imNoFormat = 0,
  im1g = 1,
  im8p = 2,
  im8g = 3,
  im16gray = 4,
  im24RGB = 5,
  im32f = 6,
  imCMYK = 7,
  imRGB48 = 8,
  imCIELab = 9,
  im32RGBX = 10,
};
constexpr int kPixelFormatCount = 11;

// Bits per pixel and channels per pixel, indexed by TIMPixelFormatKind. Every
// pixel size in the library is read from these two tables.
inline constexpr int32_t PixelFormatBits[kPixelFormatCount] = {0, 1, 8, 8, 16, 24, 32, 32, 48, 24, 32};
inline constexpr int32_t PixelFormatChannels[kPixelFormatCount] = {0, 1, 1, 1, 1, 3, 1, 4, 3, 3, 4};

// The name of a format as messages spell it ("im24RGB"); "" outside the range.
const char* PixelFormatName(TIMPixelFormatKind format);

// Where a TIMBitmap keeps its pixels.
//  imInMemory  one memory block, bottom row first.
//  imTempFile  a temporary file, top row first, rows mapped one at a time;
//              the location of a new bitmap.
//  imTBitmap   a class-library TBitmap; only im1g, im8p, im8g, im24RGB and
//              im32RGBX live there (im16gray is stored as im8g).
enum TIMStorageLocation : uint8_t { imInMemory = 0, imTempFile = 1, imTBitmap = 2 };

// A colour in memory order blue, green, red: the im24RGB pixel, a palette
// entry and the colour passed between routines. Packed into an integer it is
// blue in bits 0-7, green in bits 8-15, red in bits 16-23.
struct TIMRGB {
  uint8_t Blue = 0;
  uint8_t Green = 0;
  uint8_t Red = 0;
  friend bool operator==(const TIMRGB&, const TIMRGB&) = default;
};
static_assert(sizeof(TIMRGB) == 3, "TIMRGB is a 3-byte pixel");

constexpr int32_t PackRGB(const TIMRGB& c) { return c.Blue | (c.Green << 8) | (c.Red << 16); }
constexpr TIMRGB UnpackRGB(int32_t v) {
  return TIMRGB{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
}

// The imCMYK pixel: each byte holds 255 minus the ink amount (255 = no ink).
struct TIMCMYK {
  uint8_t Cyan = 0;
  uint8_t Magenta = 0;
  uint8_t Yellow = 0;
  uint8_t Black = 0;
  friend bool operator==(const TIMCMYK&, const TIMCMYK&) = default;
};
static_assert(sizeof(TIMCMYK) == 4, "TIMCMYK is a 4-byte pixel");

// The imCIELab pixel: L* x 2.5, then a* and b* as signed bytes.
struct TIMCIELab {
  uint8_t L = 0;
  int8_t a = 0;
  int8_t b = 0;
  friend bool operator==(const TIMCIELab&, const TIMCIELab&) = default;
};
static_assert(sizeof(TIMCIELab) == 3, "TIMCIELab is a 3-byte pixel");

enum TResampleFilter : uint8_t {
  rfNone = 0,
  rfTriangle = 1,
  rfHermite = 2,
  rfBell = 3,
  rfBSpline = 4,
  rfLanczos3 = 5,
  rfMitchell = 6,
  rfNearest = 7,
  rfLinear = 8,
  rfFastLinear = 9,
  rfBilinear = 10,
  rfBicubic = 11,
  rfProjectBW = 12,
  rfProjectWB = 13,
};

// Progress of a long operation: the sender and a percentage 0..100. Every
// OnProgress of the library has this type; an empty function is unassigned.
using TIMProgressEvent = std::function<void(TObject* Sender, int32_t per)>;

// Luminance weights in per cent: wherever a colour becomes an 8-bit gray and
// no other weights are stated, gray = (R x red + G x green + B x blue) div 100.
// They are variables, read at each use; 0 until the unit has started.
extern int32_t GrayWeightRed;
extern int32_t GrayWeightGreen;
extern int32_t GrayWeightBlue;

// Start-up of this unit sets the weights to 21, 71 and 8; shutdown sets them
// back to 0.
void StartupImDefs();
void ShutdownImDefs();
