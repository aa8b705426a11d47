// The pixel side of the TIFF writer: rows of a bitmap prepared for the
// file's sample layout, compressed strip by strip (none, MH, T.4, T.6, LZW,
// PackBits, Deflate) and their strip tags.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/io/tiff/tifflzw.h"
#include "imaging/io/tiff/tiffstruct.h"
#include "imaging/model/colour/imcolorrows.h"
#include "imaging/model/core/improgress.h"

class TIMBitmap;
class TIMQuantizer;
class TStream;

struct TiffWriterState {
  uint16_t Compression = 1;  // 1, 2, 3, 4, 5, 6, 7, 32773 or 32946
  bool TwoD = false;         // T.4 with two-dimensional rows
  int32_t FillOrder = 1;
  TTiffLzwCompressor LzwCompressor = nullptr;
  TIMQuantizer* Quantizer = nullptr;  // gray and palette output of im24RGB
  int32_t Predictor = 1;
  int32_t BitsPerSample = 8;
  int32_t JpegQuality = 80;
  int32_t JpegColorSpace = 2;
  int32_t ZipLevel = 2;  // TZCompressionStream level index 1..3
  bool Alpha = false;    // a fourth sample from the alpha channel
  // Photometric written for im24RGB rows: 1 gray, 3 palette, 5 CMYK, 8 CIELab, 2 RGB.
  int32_t OutPhotometric = 2;
  TIMRowIccProfiles IccProfiles;
};

// Writes report short writes through a plain flag (the one the stream
// helpers take); this carries it to the caller's abort byte when it goes.
class TAbortPublisher {
 public:
  explicit TAbortPublisher(ProgressRecord& Progress);
  ~TAbortPublisher();
  TAbortPublisher(const TAbortPublisher&) = delete;
  TAbortPublisher& operator=(const TAbortPublisher&) = delete;
  uint8_t Flag = 0;

 private:
  ProgressRecord& progress_;
};

// Bytes of one prepared row of Bitmap in the file's layout.
int64_t TiffWriterRowBytes(TIMBitmap& Bitmap, const TiffWriterState& State);

// Writes the pixel rows of Bitmap as strips at the stream's position and
// adds tags 273, 278 and 279. Failures set the abort byte.
void WriteStrips(TStream& Stream, TIMBitmap& Bitmap, TiffWriterState& State, TiffTagList& Tags,
                 ProgressRecord& Progress);

// One row in PackBits: runs of 4 or more equal bytes (at most 128) as
// header 1 - run and the byte, everything else as literals of at most 128
// bytes after a header of count - 1. Out holds PackBitsBound(Length)
// bytes; returns the bytes written.
int64_t PackBitsEncodeRow(const uint8_t* Row, int64_t Length, uint8_t* Out);
inline int64_t PackBitsBound(int64_t Length) { return Length + (Length + 127) / 128 + 1; }
