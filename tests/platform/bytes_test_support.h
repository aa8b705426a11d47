// Little-endian file images built field by field, for the tests of the
// format readers.
#pragma once

#include <cstdint>
#include <vector>

namespace platformtest {

struct Bytes {
  std::vector<uint8_t> v;
  Bytes& u8(uint8_t x) {
    v.push_back(x);
    return *this;
  }
  Bytes& u16(uint16_t x) { return u8(static_cast<uint8_t>(x)).u8(static_cast<uint8_t>(x >> 8)); }
  Bytes& u32(uint32_t x) { return u16(static_cast<uint16_t>(x)).u16(static_cast<uint16_t>(x >> 16)); }
  Bytes& raw(const std::vector<uint8_t>& d) {
    v.insert(v.end(), d.begin(), d.end());
    return *this;
  }
};

}  // namespace platformtest
