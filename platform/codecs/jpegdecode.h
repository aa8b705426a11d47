// The one JPEG decoding core over libjpeg-turbo (the library border itself is
// jpegglue.h): the limits a decode runs under, the check of the header before
// any pixel memory is taken, and the row loop. The class library's TJPEGImage
// and the imaging library's JPEG reader both decode through it; where they
// differ on purpose (scan limit, pixel budget, side limit, memory), the
// difference is a field of TJpegLimits that each caller sets.
// CMYK samples come out as the library gives them and each caller converts
// them by its own library's stated formula: the class library rounds to the
// nearest value; the imaging model's formula (c x k div 255, shared with its
// TIFF and PSD readers and paired with its inverse) truncates and gives way
// to colour profiles.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/codecs/jpegglue.h"
#include "platform/codecs/pixelbudget.h"

namespace jpeg_detail {

struct TJpegLimits {
  // Scans of a progressive file before the data are taken as hostile.
  int MaxScans = kMaxScans;
  // Largest width x height decoded.
  int64_t PixelBudget = kMaxImagePixels;
  // Largest side, 0 for no limit of the caller's own.
  int64_t MaxSide = 0;
  // Bytes of the library's own work memory.
  long MemoryLimit = kMaxLibraryMemory;
  // Bytes of the whole datastream, for the test that the file can hold the
  // image it declares (JpegLeastDataBytes); negative when not known (no
  // test).
  int64_t DataBytes = -1;
};

// Sets the scan and memory limits on a created decompressor.
void ApplyJpegLimits(TJpegDecompressor& dec, const TJpegLimits& limits);

// What the header check found, in the order it looks.
enum class TJpegHeaderVerdict {
  Ok,
  NoPixels,   // a side of 0
  SideLimit,  // a side past MaxSide
  Budget,     // width x height past PixelBudget
  TooShort,   // fewer bytes than JpegLeastDataBytes
};

// The bytes a datastream must have to hold the image whose header the
// decompressor has read: a file with fewer is damaged or forged (a few
// hundred bytes that declare 16000 x 16000), and refusing it before any
// pixel memory is taken makes every file pay memory and time in proportion
// to its size. Counted over the 8 x 8 blocks of all components:
// - Sequential Huffman coding spends at least two bits on every block (a
//   DC code and an end of block, each at least one bit long): a quarter of
//   a byte a block.
// - Progressive Huffman coding sends every block's DC coefficient in a
//   first DC scan, at least one bit a block (the AC scans can skip runs of
//   up to 32,767 blocks with one code, so they promise nothing): an eighth
//   of a byte a block.
// - Arithmetic coding has no least cost per block: an adaptive coder spends
//   a small fraction of a bit on a decision it has learnt to expect, and it
//   drops its trailing zero bytes, so the decoder reads the end of a flat
//   picture from no bytes at all (cjpeg codes a flat picture of any size in
//   about 211 bytes). No size tells a flat picture from a file that only
//   claims a large one, nor does the decode: both meet the end of their
//   data long before their last block, as they may. So the bound is what
//   pictures with any content keep: a thirty-second of a bit a block (an
//   A4 page at 300 dpi with a single line of text takes about a
//   thirteenth, a smooth gradient a third, a photograph ten bits and
//   more). A flat picture larger than about 2 megapixels is refused with
//   the tiny files.
int64_t JpegLeastDataBytes(const jpeg_decompress_struct& c);

// Checks the header the decompressor has read against the limits, the data
// bytes included (JpegLeastDataBytes).
TJpegHeaderVerdict CheckJpegHeader(const jpeg_decompress_struct& c, const TJpegLimits& limits);

// The largest reduction libjpeg decodes at (the denominator 1, 2, 4 or 8
// of its DCT scaling) whose picture still covers wantWidth x wantHeight,
// for a picture of width x height; each side is taken as width div the
// denominator (the decoder rounds up, so the picture is never smaller).
// 1 when no reduction covers it or nothing is wanted (a side of 0 or less).
int CoveringJpegScale(int64_t width, int64_t height, int64_t wantWidth, int64_t wantHeight);

enum class TJpegRowsEnd {
  Done,          // every row up to the limit
  Stopped,       // the caller's callbacks ended it
  LibraryError,  // the library raised an error (its code in dec.Error())
  NoProgress,    // the library returned no row
};
struct TJpegRowsResult {
  int32_t Rows = 0;  // rows read by this call
  TJpegRowsEnd End = TJpegRowsEnd::Done;
};

// Reads the rows of a started decompression up to `maxRows` (and the image
// height), up to `batch` rows a call: `rowAt(y)` gives where the samples of
// output row y go (null stops), `rowsDone(first, count)` is told after each
// call (conversion, progress) and returns false to stop.
TJpegRowsResult ReadJpegRows(TJpegDecompressor& dec, uint32_t maxRows, uint32_t batch,
                             const std::function<JSAMPROW(uint32_t y)>& rowAt,
                             const std::function<bool(uint32_t first, uint32_t count)>& rowsDone);

}  // namespace jpeg_detail
