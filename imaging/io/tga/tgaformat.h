// On-disk records of Targa files shared by the reader and the writer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "imaging/model/core/imdefs.h"

namespace tgaformat {

inline constexpr int64_t kHeaderSize = 18;
// Footer: extension offset (4), developer directory offset (4), signature
// and NUL (18).
inline constexpr size_t kFooterSize = 26;
inline constexpr int64_t kExtensionSize = 495;
inline constexpr const char* kFooterSignature = "TRUEVISION-XFILE.";

// Colour-mapped, true-colour and gray, raw (1-3) or run-length coded (9-11).
inline bool KnownImageType(uint8_t type) { return (type >= 1 && type <= 3) || (type >= 9 && type <= 11); }
inline bool KnownDepth(uint8_t depth) {
  return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// 16-bit pixels and colour-map entries: five bits each of blue, green and
// red from the bottom up, each times 8; bit 15 is not used.
inline TIMRGB Rgb16(uint16_t v) {
  return TIMRGB{static_cast<uint8_t>((v & 31) * 8), static_cast<uint8_t>(((v >> 5) & 31) * 8),
                static_cast<uint8_t>(((v >> 10) & 31) * 8)};
}

// The palette of images without a colour map: 3-3-2 levels of red, green and
// blue.
inline std::array<TIMRGB, 256> DefaultPalette() {
  std::array<TIMRGB, 256> p{};
  for (int32_t i = 0; i < 256; ++i) {
    p[i].Red = static_cast<uint8_t>((i >> 5) * 32 + 28);
    p[i].Green = static_cast<uint8_t>(((i >> 2) & 7) * 32 + 28);
    p[i].Blue = static_cast<uint8_t>((i & 3) * 64 + 60);
  }
  return p;
}

}  // namespace tgaformat
