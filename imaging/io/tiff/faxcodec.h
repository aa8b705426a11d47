// The CCITT bilevel coders TIFF uses: Modified Huffman (Compression 2, each
// row on a byte), T.4 (Compression 3, one- or two-dimensional rows after EOL
// codes) and T.6 (Compression 4, two-dimensional rows ended by EOFB).
//
// Bit order: most significant bit first within each byte for FillOrder 1,
// least significant first for FillOrder 2. The decoders deliver rows with
// 1 = white (as im1g); the encoders take rows with 1 = black.
#pragma once

#include <cstdint>
#include <vector>

class TStream;

// Builds the two code trees (white and black); the decoders call it on first
// use as well, so start-up order only matters for speed.
void BuildCodeTrees();

// ---- Decoders (Data, Length: the strip bytes; BitPos counts from Data) ----
// Nothing is read past Length: bits beyond it read as 0, and the end of the
// data ends every row. The decoders never fail: damaged data still give a
// row, and what they met is told through Damage (when given; only the first
// fault of the row is kept) so that the reader can say the picture is
// damaged.
enum class TFaxDamage : uint8_t {
  None,
  // Bits that start no code, a code that has no place there, or an EOL
  // before the row is complete: the row (and, in two-dimensional coding,
  // every row after it) may be wrong.
  BadCode,
  // The data end before the row is complete; the rest of it is white.
  DataEnd,
};
// Whether the bits from BitPos begin with an EOL (after any number of fill
// zeros) or are zeros to the data's end: how each T.4 row (Compression 3)
// begins. Codes there instead are left over from a row whose codes came out
// long, or damage.
bool FaxEolAt(const uint8_t* Data, int64_t Length, int32_t FillOrder, int64_t BitPos);
// One row from bit 0; returns the bytes consumed (whole bytes).
int64_t DecodeRowMH(uint8_t* Row, const uint8_t* Data, int64_t Length, int32_t FillOrder, int32_t Width,
                    TFaxDamage* Damage = nullptr);
// One T.4 one-dimensional row from BitPos; returns the new BitPos.
int64_t DecodeRow1D(uint8_t* Row, const uint8_t* Data, int64_t Length, int32_t FillOrder, int64_t BitPos,
                    int32_t Width, TFaxDamage* Damage = nullptr);
// One T.4 two-dimensional or T.6 row against Reference (Ceil(Width / 8)
// bytes, 1 = white, all 0xFF at a strip's start), which then holds the
// result; returns the new BitPos.
int64_t DecodeRow2D(uint8_t* Row, const uint8_t* Data, int64_t Length, bool FillTolerant, int32_t FillOrder,
                    int64_t BitPos, uint8_t* Reference, int32_t Width, TFaxDamage* Damage = nullptr);

// ---- Encoders -------------------------------------------------------------------------------
// Per-strip state: the partial last byte not yet written and the reference
// row of two-dimensional coding (empty at a strip's start).
struct TFaxEncoderState {
  int32_t PendingBits = 0;
  uint8_t PendingByte = 0;
  std::vector<uint8_t> Reference;
};

// Every encoder writes through WriteWithErrorFlag with Aborting.
// One row, ending on a byte boundary.
void EncodeRowMH(const uint8_t* Row, int32_t Width, TStream& Stream, int32_t FillOrder, uint8_t& Aborting);
// One-dimensional T.4: each row after an EOL; Row null ends the strip (the
// partial byte is written padded with zero bits).
void EncodeRowG3(const uint8_t* Row, int32_t Width, TStream& Stream, int32_t FillOrder, uint8_t& Aborting,
                 TFaxEncoderState& State);
// Two-dimensional T.4: EOL and tag bit 1 with a one-dimensional first row,
// EOL and tag bit 0 with two-dimensional rows after it; Row null writes one
// EOL and the padded partial byte.
void EncodeRowG3_2D(const uint8_t* Row, int32_t Width, TStream& Stream, int32_t FillOrder, uint8_t& Aborting,
                    TFaxEncoderState& State);
// T.6 against an all-white first reference; Row null writes EOFB and pads.
void EncodeRowG4(const uint8_t* Row, int32_t Width, TStream& Stream, int32_t FillOrder, uint8_t& Aborting,
                 TFaxEncoderState& State);
