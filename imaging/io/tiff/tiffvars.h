// The record of the image directory being read: every tag the reader and
// the strip decoder use, with the defaults of absent tags, filled by
// ReadTiffVars; plus the bits-per-sample and colour-map readers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/io/tiff/tifflzw.h"
#include "imaging/io/tiff/tiffstruct.h"
#include "imaging/model/colour/imcolorrows.h"
#include "imaging/model/core/imdefs.h"

class TIMMask;
class TIOParamsVals;

struct TTIFFVars {
  int32_t ImageWidth = 0;
  int32_t ImageLength = 0;
  int32_t SamplesPerPixel = 1;
  int32_t BitsPerSample = 1;
  int32_t RowsPerStrip = 0;  // ImageLength when absent or -1
  int32_t TileWidth = -1;
  int32_t TileLength = -1;
  uint16_t Photometric = 2;
  uint16_t PlanarConfig = 1;
  uint16_t Orientation = 1;
  uint16_t Compression = 1;
  std::vector<int64_t> StripOffsets;
  std::vector<int64_t> StripByteCounts;
  std::vector<int64_t> TileOffsets;
  std::vector<int64_t> TileByteCounts;
  // Blue, green, red triples. Holds 2^BitsPerSample entries (zero beyond
  // ColorMapCount) so that any sample value can be looked up.
  std::vector<TIMRGB> ColorMap;
  int32_t ColorMapCount = 0;
  int32_t ResolutionUnit = 2;
  double XResolution = 0;
  double YResolution = 0;
  int32_t Predictor = 1;
  std::vector<uint8_t> JPEGTables;
  int32_t T4Options = 0;
  int32_t FillOrder = 1;
  double XPosition = 0;
  double YPosition = 0;
  std::string DocumentName;
  std::string ImageDescription;
  std::string PageName;
  int32_t PageNumber = 0;
  int32_t PageCount = 0;
  std::string Software;
  std::string Artist;
  int32_t YCbCrSubsamplingH = 2;
  int32_t YCbCrSubsamplingV = 2;
  int32_t JPEGProc = 0;
  int64_t JPEGInterchangeFormat = 0;
  int64_t JPEGInterchangeFormatLength = 0;
  TTiffLzwDecompressor LzwDecompressor = nullptr;
  bool LittleEndian = true;
  TIOParamsVals* Params = nullptr;
  // The parameters' profiles, for the row converter.
  TIMRowIccProfiles IccProfiles;
  // The caller keeps gray, 16-bit, palette and CMYK data in their own
  // pixel formats.
  bool NativePixelFormat = false;
  TIMMask* AlphaMask = nullptr;
  bool NoAlpha = false;
  int32_t ExtraSamples = 0;
  // Set while the rows are read when a pixel marked as associated alpha
  // holds a colour above its alpha, which no premultiplied pixel can.
  bool ColourAboveAlpha = false;
};

// Tag 258: absent gives 1 (true); count 1 the inline value (true);
// otherwise BitsPerSample becomes the last value, and the result is false
// when two values differ.
bool ReadBitsPerSample(const TiffIfdContext& Context, TTIFFVars& Vars);
// Tag 320, only for 1 to 16 bits per sample: min(2^bits, count / 3)
// entries; entry I takes red, green and blue from values I, I + N and
// I + 2N (N = count / 3). Values all below 256 are taken as they are,
// otherwise shifted right by 8.
void ReadColorMap(const TiffIfdContext& Context, TTIFFVars& Vars);
