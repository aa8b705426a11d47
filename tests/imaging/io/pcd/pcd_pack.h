// Minimal Photo-CD image packs for tests: the "PCD_IPI" signature at byte
// 2048, the rotation byte at 0x0E02 and the base image at 0x30000 (groups of
// two luma rows and one row of each half-resolution chroma plane), filled
// from functions so that every decoded pixel can be worked out.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace pcd_test {

inline constexpr int32_t kW = 768, kH = 512;
inline constexpr size_t kBase = 0x30000;
inline constexpr size_t kBaseBytes = size_t{3} * kW * kH / 2;

using TSample = std::function<uint8_t(int32_t x, int32_t y)>;

// Luma(x, y) for the 768 x 512 stored pixels; Chroma1/2(x, y) for the
// 384 x 256 half-resolution grid.
inline std::vector<uint8_t> MakePack(uint8_t Rotation, const TSample& Luma, const TSample& Chroma1,
                                     const TSample& Chroma2) {
  std::vector<uint8_t> pack(kBase + kBaseBytes + 2048, 0);
  std::memcpy(pack.data() + 2048, "PCD_IPI", 7);
  pack[0x0E02] = Rotation;
  size_t at = kBase;
  for (int32_t g = 0; g < kH / 2; ++g) {
    for (int32_t r = 0; r < 2; ++r)
      for (int32_t x = 0; x < kW; ++x) pack[at++] = Luma(x, 2 * g + r);
    for (int32_t x = 0; x < kW / 2; ++x) pack[at++] = Chroma1(x, g);
    for (int32_t x = 0; x < kW / 2; ++x) pack[at++] = Chroma2(x, g);
  }
  return pack;
}

inline TSample Constant(uint8_t v) {
  return [v](int32_t, int32_t) { return v; };
}

}  // namespace pcd_test
