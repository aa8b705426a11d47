// The Photo-CD image pack's layout as this reader uses it, and the
// PhotoYCC to RGB conversion. A pack is a run of 2048-byte sectors: the
// "PCD_IPI" signature opens the second, the rotation byte sits at 0x0E02,
// and the base image (768 x 512) starts at byte 0x30000 as 256 groups of two
// luma rows and one row each of the two half-resolution chroma planes.
#pragma once

#include <cstdint>

#include "imaging/model/core/imdefs.h"

namespace pcdformat {

inline constexpr int64_t kSignatureOffset = 2048;
inline constexpr char kSignature[] = "PCD_IPI";
inline constexpr int64_t kSignatureLength = 7;
// Its low two bits: the image is stored turned by 0, 90, 180 or 270
// degrees clockwise and is shown turned back counter-clockwise by as much.
inline constexpr int64_t kRotationOffset = 0x0E02;
inline constexpr int64_t kBaseOffset = 0x30000;
inline constexpr int32_t kBaseWidth = 768;
inline constexpr int32_t kBaseHeight = 512;
// One group: luma row, luma row, chroma 1 row, chroma 2 row.
inline constexpr int64_t kGroupBytes = 2 * kBaseWidth + kBaseWidth;
inline constexpr int64_t kBaseBytes = kGroupBytes * (kBaseHeight / 2);

// PhotoYCC to RGB: luma scaled by 1.3584, chroma 1 centred on 156 and
// scaled by 2.2179, chroma 2 centred on 137 and scaled by 1.8215; red =
// L + C2, green = L - 0.194 C1 - 0.509 C2, blue = L + C1, each clamped to
// 0 .. 255 and rounded to the nearest integer.
TIMRGB PhotoYccToRgb(uint8_t Y, uint8_t C1, uint8_t C2);

// Doubles a half-resolution chroma plane (w x h samples, each at the even
// position of the full grid) to 2w x 2h: odd positions take the rounded-up
// mean of their neighbours, the last column and row repeat the one before.
void UpsampleChroma(const uint8_t* Half, int32_t W, int32_t H, uint8_t* Full);

}  // namespace pcdformat
