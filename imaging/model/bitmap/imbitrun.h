// Copying runs of bits between 1-bit rows at any bit offsets: every 1-bit
// path of the library (rectangle copies, masks, DIB exchange) goes through it.
#pragma once

#include <cstdint>

// Copies `bitCount` bits (most significant bit first) from bit `sourceBitPos`
// of `source` to bit `destBitPos` of `dest`, keeping the destination bits
// before and after the run. Source bytes at or past `sourceSize` read as 0.
// Nothing happens for bitCount < 1 or a negative position.
void CopyBitRun(uint8_t* dest, const uint8_t* source, int32_t destBitPos, int32_t sourceBitPos, int32_t bitCount,
                int32_t sourceSize);
