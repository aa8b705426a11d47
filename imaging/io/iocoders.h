// The shapes of the LZW coders that the GIF and TIFF codecs call through
// procedure values (the parameter object's slots, filled from the
// process-wide defaults), so that a replacement coder only has to match
// these signatures.
#pragma once

#include <cstdint>

class TStream;

// State of one TIFF LZW strip decoder or encoder, owned by the coder.
struct TiffLzwDecoder;
struct TiffLzwEncoder;

// TIFF LZW decoder (compression 5), called once per row of a strip:
//  State nullptr: a decoder is made for the strip Data[0, DataLength) and
//    the first row of RowLength bytes decoded;
//  Data nullptr (with a State): the decoder is freed, State := nullptr,
//    result nullptr;
//  otherwise the next row is decoded.
// Returns the decoder's output buffer, whose first RowLength bytes are the
// row, or nullptr after an error. The decoder never reads past DataLength
// (the end of the strip counts as the end code).
using TTiffLzwDecompressor = uint8_t* (*)(const uint8_t* Data, int64_t DataLength, int32_t RowLength,
                                          TiffLzwDecoder*& State);

// TIFF LZW encoder: State nullptr: an encoder is made and started on Row;
// Row given: it goes on with these Length bytes; Row nullptr: it writes the
// last code and the end code, flushes, and is freed (State := nullptr).
// Also used for the LZW streams of the PDF writer.
using TTiffLzwCompressor = void (*)(const uint8_t* Row, int32_t Length, TStream& Stream, TiffLzwEncoder*& State);

// GIF LZW decoder: reads one frame's image data (code-size byte, data
// sub-blocks, terminator) from the stream's position into Buffer, Width x
// Height palette indexes, rows in image order also when Interlaced. Success
// leaves the stream after the block terminator; failure puts it back where
// it was (which is how the caller tells failure). The buffer keeps what was
// decoded up to the point of stopping.
using TGifLzwDecodeProc = void (*)(TStream& Stream, int32_t Height, int32_t Width, bool Interlaced, uint8_t* Buffer);

// GIF LZW encoder: writes the whole image-data part of a frame from Width x
// Height index bytes at BitsPerPixel (the code size).
using TGifLzwEncodeProc = void (*)(TStream& Stream, int32_t Height, int32_t Width, bool Interlaced,
                                   const uint8_t* Data, int32_t BitsPerPixel);
