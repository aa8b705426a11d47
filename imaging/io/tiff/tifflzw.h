// The LZW coder of TIFF Compression 5: codes of 9 to 12 bits, most
// significant bit first, clear code 256, end code 257, first free code 258,
// and the code width growing one code early (at 511, 1023 and 2047). Both
// directions work row by row and keep their state across the rows of one
// strip. The codec calls them through procedure values so that a caller
// may install its own.
#pragma once

#include <cstdint>
#include <memory>

class TStream;

// The per-strip state of a coder; the procedures create it on the first row
// and free it on the closing call.
struct TTiffLzwState {
  virtual ~TTiffLzwState() = default;
};

// State empty: a decoder is made for the DataLength bytes at Data.
// Data null with a state: the state is freed and null returned. Otherwise
// the next row is decoded. Returns a buffer whose first RowLength bytes are
// the row, or null after an error (a code that names no entry yet, a table
// past 4097 entries). The end of the data acts as the end code; a row cut
// short by it is zero-filled.
using TTiffLzwDecompressor = const uint8_t* (*)(const uint8_t* Data, int64_t DataLength, int32_t RowLength,
                                                std::unique_ptr<TTiffLzwState>& State);
// State empty: an encoder is made and started on Row. Row given: the encoder
// goes on with these Length bytes. Row null: the last code and the end code
// are written, the output flushed and the state freed. Short writes set
// Aborting to 1.
using TTiffLzwCompressor = void (*)(const uint8_t* Row, int32_t Length, TStream* Stream,
                                    std::unique_ptr<TTiffLzwState>& State, uint8_t& Aborting);

const uint8_t* TiffLzwDecompress(const uint8_t* Data, int64_t DataLength, int32_t RowLength,
                                 std::unique_ptr<TTiffLzwState>& State);
void TiffLzwCompress(const uint8_t* Row, int32_t Length, TStream* Stream, std::unique_ptr<TTiffLzwState>& State,
                     uint8_t& Aborting);
