// The LZW coder of TIFF Compression 5: codes of 9 to 12 bits, most
// significant bit first, clear code 256, end code 257, first free code 258,
// and the code width growing one code early (at 511, 1023 and 2047). Both
// directions work row by row and keep their state across the rows of one
// strip. The codec calls them through procedure values so that a caller
// may install its own.
#pragma once

#include <cstdint>

class TStream;

#include "imaging/io/iocoders.h"

// The library's TIFF LZW coders, of the shapes in iocoders.h. The decoder
// treats the end of the strip's data as the end code and zero-fills a row
// cut short by it; its output holds a row plus the longest string. The
// encoder reports short writes by raising the stream's write error.
uint8_t* TiffLzwDecompress(const uint8_t* Data, int64_t DataLength, int32_t RowLength, TiffLzwDecoder*& State);
void TiffLzwCompress(const uint8_t* Row, int32_t Length, TStream& Stream, TiffLzwEncoder*& State);
