// Strip decoding of the TIFF reader: undoes the compression of one strip or
// tile row by row, widens samples of 2 to 7 bits, undoes the horizontal
// predictor and converts the rows into the bitmap's pixel format, filling
// the alpha mask and reporting progress.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/io/tiff/faxcodec.h"
#include "imaging/io/tiff/tifflzw.h"
#include "imaging/io/tiff/tiffvars.h"
#include "imaging/model/core/improgress.h"

class TIMBitmap;

// State of one strip (or one plane of a planar strip) across its rows.
struct TTiffStripState {
  TTiffStripState() = default;
  TTiffStripState(const TTiffStripState&) = delete;
  TTiffStripState& operator=(const TTiffStripState&) = delete;
  ~TTiffStripState();
  void FreeLzw();

  uint8_t* Data = nullptr;  // the strip's bytes (the reader's buffer)
  int64_t Size = 0;
  int64_t Input = 0;     // next unread byte (uncompressed, MH, PackBits)
  int64_t Consumed = 0;  // PackBits
  struct Inflater;  // Deflate: zlib's state, rows inflated one by one
  std::unique_ptr<Inflater> Inflate;
  int32_t NextRow = 0;  // Deflate: the row the inflater gives next
  int64_t BitPos = 0;  // G3 and G4
  TFaxDamage FaxDamage = TFaxDamage::None;  // what the fax decoder met in the last row
  std::vector<uint8_t> Reference;
  TiffLzwDecoder* LzwState = nullptr;  // freed through LzwProc
  TTiffLzwDecompressor LzwProc = nullptr;
  std::vector<uint8_t> Buffer;  // the decoded row when it is not read in place
  // When set, rows of whole-byte samples decode here instead of Buffer (the
  // destination bitmap's row, RowBytes long).
  uint8_t* Target = nullptr;
  uint8_t* Row = nullptr;       // the decoded row of the last call

  // Sizes the buffers for rows of RowBytes and Width pixels of Samples
  // samples; the reference row starts all white.
  void Start(uint8_t* data, int64_t size, int64_t rowBytes, int32_t width, int32_t samples);
};

// Bytes of one decoded row: Ceil(Samples x Width x BitsPerSample / 8).
int64_t TiffRowBytes(int32_t Samples, int32_t Width, int32_t BitsPerSample);

// Decodes row RowIndex of a strip of Rows rows into S.Row (at least
// RowBytes bytes; 2 x RowBytes after 4-bit widening, one byte per sample
// after 1..7-bit widening, one word per sample after 9..15-bit widening: see
// TiffConvertedBits). False only when the LZW decompressor gives no
// data. Nothing is read outside the strip's bytes: rows past its data read
// as zeros. The strip's bytes are in the usual bit order (TiffUndoFillOrder
// has been applied); the fax codes take FillOrder from Vars.
bool DecodeStripRow(int32_t RowIndex, TTiffStripState& S, int64_t RowBytes, int32_t Width, int32_t Samples,
                    int32_t Rows, const TTIFFVars& Vars);

// The bits per sample of a decoded row as the conversion into the bitmap
// sees it: DecodeStripRow gives samples of 2 to 7 bits (and single bits
// beside other samples) one byte each, scaled to 0..255 unless they are
// palette indexes, and samples of 9 to 15 bits one word each in the file's
// byte order, scaled to 0..65535. Bilevel and one-bit palette rows stay
// packed (1).
int32_t TiffConvertedBits(const TTIFFVars& Vars);

// Predictor 2 (LZW and Deflate): each sample plus the one a pixel to its
// left, modulo 2^8 or 2^16 (16-bit words in the file's byte order).
void UndoHorizontalPredictor(const TTIFFVars& Vars, uint8_t* Row, int32_t Width, int32_t Samples);

// Whether the rows of the image's sample layout (photometric, samples,
// bits) have a conversion into the bitmap; those without one are refused
// rather than left blank.
bool TiffRowsConvertible(const TTIFFVars& Vars);

// FillOrder 2 puts the first pixel in the low bit of each byte. The data of
// every scheme but the fax codes (which read either order) and JPEG are
// turned round byte by byte before decoding, so that the decoders and the
// row conversion see the usual order.
void TiffUndoFillOrder(const TTIFFVars& Vars, uint8_t* Data, int64_t Size);

// Decodes Rows rows of a strip or tile of Width pixels and writes them to
// Bitmap rows FirstRow onwards from pixel column XPixel, clipped to the
// bitmap. Failures raise EIOReadFailure (the reader's guard turns it into
// the abort byte).
void ConvertStripRows(TTIFFVars& Vars, TIMBitmap& Bitmap, int32_t FirstRow, ProgressRecord& Progress, int32_t Rows,
                      int32_t Width, uint8_t* StripData, int64_t StripSize, int32_t XPixel);

// Planar data (one plane per sample): the SamplesPerPixel planes of one
// band of a strip or of one tile, each with its own size, converted as the
// chunky rows of the same image would be, into Bitmap rows FirstRow onwards
// from pixel column XPixel, clipped to the bitmap.
void ConvertPlanarRows(TTIFFVars& Vars, TIMBitmap& Bitmap, int32_t FirstRow, ProgressRecord& Progress, int32_t Rows,
                       int32_t Width, uint8_t* const* Planes, const int64_t* PlaneSizes, int32_t XPixel = 0);
