// The variable-width LZW coder of GIF image data: a frame's code-size byte,
// data sub-blocks and terminator to one palette index per pixel, and back.
// The I/O start-up installs both as the default GIF coders; the GIF codec
// calls them through the parameter object's slots.
#pragma once

#include <cstdint>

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
