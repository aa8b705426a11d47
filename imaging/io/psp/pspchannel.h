// Paint Shop Pro channel data: one plane of a bitmap, stored uncompressed
// (rows padded to four bytes), run-length coded or zlib deflated, unpacked
// to one byte per pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/model/core/improgress.h"

namespace pspchannel {

// Deflate yields at most about 1040 bytes per stored byte; run lengths far
// fewer. A channel that claims more pixels than that is damaged.
inline constexpr int64_t kChannelMaxRatio = 1040;

// A channel block's header and where its stored bytes lie (inside the file
// buffer, already checked against the block).
struct TChannelData {
  const uint8_t* Bytes = nullptr;
  int64_t Length = 0;
  uint16_t Dib = 0;
  uint16_t Type = 0;
};

// The plane of Width x Height samples of SampleBits (1, 4, 8 or 16; 1 and 4
// are packed high bits first, 16 little-endian and cut to their high byte)
// as one byte per pixel. Rows may be padded to four
// bytes or not; the amount of data tells. Too little data, bad run lengths
// or a damaged zlib stream throw the reader's error.
std::vector<uint8_t> DecodeChannel(const TChannelData& Channel, int32_t Compression, int64_t Width, int64_t Height,
                                   int32_t SampleBits, const ProgressRecord& Progress);

// The run-length code: a count above 128 repeats the next byte count - 128
// times, any other count copies that many bytes. Decodes until `out` is
// full or the input ends; returns the bytes produced.
int64_t UnpackRunLength(const uint8_t* in, int64_t inLength, uint8_t* out, int64_t outLength);

}  // namespace pspchannel
