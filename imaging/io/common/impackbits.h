// PackBits decoding shared by the PSD, DICOM and TIFF readers: a header
// byte n of -127..-1 repeats the next byte 1 - n times, 0..127 copies the
// n + 1 bytes that follow, -128 does nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

// Decodes at most `outSize` bytes from the `inSize` bytes at `in`; output
// and input both stop at their ends, and the rest of the output is zero.
// Returns the bytes produced. A run that passes the end of the output is
// consumed whole and its surplus dropped; `consumed`, when given, receives
// the input bytes used (at most inSize), where the next row's data starts.
inline int64_t UnpackBits(const uint8_t* in, int64_t inSize, uint8_t* out, int64_t outSize,
                          int64_t* consumed = nullptr) {
  int64_t i = 0, o = 0;
  while (i < inSize && o < outSize) {
    const int8_t n = int8_t(in[i++]);
    if (n >= 0) {
      const int64_t count = std::min({int64_t(n) + 1, inSize - i, outSize - o});
      std::memcpy(out + o, in + i, size_t(count));
      i += int64_t(n) + 1;
      o += count;
    } else if (n != -128) {
      if (i >= inSize) break;
      const int64_t count = std::min<int64_t>(1 - int64_t(n), outSize - o);
      std::memset(out + o, in[i++], size_t(count));
      o += count;
    }
  }
  if (o < outSize) std::memset(out + o, 0, size_t(outSize - o));
  if (consumed != nullptr) *consumed = std::min(i, inSize);
  return o;
}
