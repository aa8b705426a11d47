// The variable-width LZW coder of GIF image data: a frame's code-size byte,
// data sub-blocks and terminator to one palette index per pixel, and back.
// The I/O start-up installs both as the default GIF coders; the GIF codec
// calls them through the parameter object's slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class TStream;

// Decodes one frame's image data at the stream's position into Buffer
// (Width x Height bytes, rows in image order also when Interlaced).
// Success leaves the stream after the block terminator; failure (code size
// outside 2..9, a code past the next free one, a code other than Clear once
// the table is full, End right after Clear with data left, a size below 1)
// puts the stream back where it was. Data that ends early is not a failure:
// the buffer keeps what was decoded.
void GifLzwDecode(TStream& Stream, int32_t Height, int32_t Width, bool Interlaced, uint8_t* Buffer);

// Writes the image-data part of a frame (code size max(2, BitsPerPixel),
// sub-blocks of 254 bytes but the last, terminator) from Width x Height
// index bytes, each below 2^BitsPerPixel.
void GifLzwEncode(TStream& Stream, int32_t Height, int32_t Width, bool Interlaced, const uint8_t* Data,
                  int32_t BitsPerPixel);

// ---- The decoder in two steps, for a reader that takes rows as they come ----

// A frame's image data in memory: the code size and the sub-blocks' bytes
// one after the other (followed by a few zero bytes the bit reader may
// look at).
struct TGifLzwData {
  int32_t CodeSize = 0;
  std::unique_ptr<uint8_t[]> Bytes;
  size_t Size = 0;
};

// Reads the code-size byte and every sub-block up to the terminator (or
// the end of the stream), leaving the stream after what was read.
// `ExpectedPixels` only sizes the buffer; the data may be longer. False,
// with the stream put back, when there is no code-size byte or it lies
// outside 2..9.
bool GifLzwCollect(TStream& Stream, int64_t ExpectedPixels, TGifLzwData& Data);

// Where decoded rows go. Row(y) is asked once for each image row, in the
// order the rows come in the code stream, and must give Width writable
// bytes that stay valid until Done(y), which follows once the row is
// complete.
class TGifRowSink {
 public:
  virtual uint8_t* Row(int32_t y) = 0;
  virtual void Done(int32_t y) = 0;

 protected:
  ~TGifRowSink() = default;
};

// Decodes collected data into Sink (Width and Height at least 1). False on
// the failures GifLzwDecode names. Data that ends early is not a failure:
// with FillRest the pixels it did not reach become 0 and every row is
// done; without, rows past the last one reached are never asked for and
// the row where the data ended is not done. RowsDecoded, when given,
// receives the number of rows the data filled whole (in the order of the
// code stream), Height when nothing is missing.
bool GifLzwDecodeRows(const TGifLzwData& Data, int32_t Height, int32_t Width, bool Interlaced, TGifRowSink& Sink,
                      bool FillRest, int32_t* RowsDecoded = nullptr);
