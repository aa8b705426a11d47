#include "imaging/model/bitmap/imbitrun.h"

#include <cstring>

void CopyBitRun(uint8_t* dest, const uint8_t* source, int32_t destBitPos, int32_t sourceBitPos, int32_t bitCount,
                int32_t sourceSize) {
  if (bitCount < 1 || destBitPos < 0 || sourceBitPos < 0) return;
  uint8_t* d = dest + destBitPos / 8;
  const int dOff = destBitPos % 8;
  const int64_t length = (static_cast<int64_t>(bitCount) + dOff + 7) / 8;
  if (dOff == 0 && sourceBitPos % 8 == 0 && bitCount % 8 == 0 &&
      static_cast<int64_t>(sourceBitPos / 8) + length <= sourceSize) {
    std::memmove(d, source + sourceBitPos / 8, static_cast<size_t>(length));
    return;
  }
  auto byteAt = [&](int64_t i) -> unsigned { return (i >= 0 && i < sourceSize) ? source[i] : 0u; };
  // Source bit that lines up with the first bit of destination byte k.
  const int64_t srcBase = static_cast<int64_t>(sourceBitPos) - dOff;
  const int endBits = static_cast<int>(dOff + bitCount - 8 * (length - 1));  // 1..8 bits used in the last byte
  for (int64_t k = 0; k < length; ++k) {
    int64_t sb = srcBase + 8 * k;
    int64_t byteIndex = sb >= 0 ? sb / 8 : (sb - 7) / 8;
    int shift = static_cast<int>(sb - byteIndex * 8);
    unsigned value = ((byteAt(byteIndex) << shift) | (byteAt(byteIndex + 1) >> (8 - shift))) & 0xFFu;
    unsigned mask = 0xFFu;
    if (k == 0) mask &= 0xFFu >> dOff;
    if (k == length - 1) mask &= (0xFFu << (8 - endBits)) & 0xFFu;
    d[k] = static_cast<uint8_t>((d[k] & ~mask) | (value & mask));
  }
}
