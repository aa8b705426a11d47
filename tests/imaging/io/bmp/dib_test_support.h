// Packed DIBs built byte by byte for the tests of the DIB decoders.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "imaging/model/core/imdefs.h"
#include "tests/imaging/io/codec_test_support.h"

namespace dib_test {

// A packed DIB: 40-byte header, `extra` (masks and/or colour table) and
// `rows` given top row first, stored bottom-up (top-down when the height is
// negative) and padded to 4 bytes.
inline std::vector<uint8_t> MakeDib(int32_t w, int32_t h, uint16_t bpp, uint32_t compression,
                                    const std::vector<uint8_t>& extra,
                                    const std::vector<std::vector<uint8_t>>& rows, uint32_t clrUsed = 0) {
  std::vector<uint8_t> d;
  Put32(d, 40);
  Put32(d, static_cast<uint32_t>(w));
  Put32(d, static_cast<uint32_t>(h));
  Put16(d, 1);
  Put16(d, bpp);
  Put32(d, compression);
  Put32(d, 0);
  Put32(d, 0);
  Put32(d, 0);
  Put32(d, clrUsed);
  Put32(d, 0);
  d.insert(d.end(), extra.begin(), extra.end());
  const size_t rowLen = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  const int n = static_cast<int>(rows.size());
  for (int i = 0; i < n; ++i) {
    const auto& r = rows[static_cast<size_t>(h < 0 ? i : n - 1 - i)];
    std::vector<uint8_t> row(r);
    row.resize(rowLen, 0);
    d.insert(d.end(), row.begin(), row.end());
  }
  return d;
}

inline std::vector<uint8_t> Table(std::initializer_list<TIMRGB> colors) {
  std::vector<uint8_t> t;
  for (const auto& c : colors) t.insert(t.end(), {c.Blue, c.Green, c.Red, 0});
  return t;
}

inline std::vector<uint8_t> Masks(uint32_t r, uint32_t g, uint32_t b) {
  std::vector<uint8_t> m;
  Put32(m, r);
  Put32(m, g);
  Put32(m, b);
  return m;
}

}  // namespace dib_test
