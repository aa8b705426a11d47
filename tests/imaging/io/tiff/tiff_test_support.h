// Hand-made TIFF structures for the tests: a byte buffer written in either
// byte order with directories placed at chosen offsets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classes.h"

struct TestEntry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint32_t value;  // for inline SHORTs: the first value (placed as the file order demands)
  bool inlineShort = false;
};

class TiffBytes {
 public:
  explicit TiffBytes(bool little) : little_(little) {
    Put8('I' * little + 'M' * !little);
    Put8('I' * little + 'M' * !little);
    Put16(42);
    Put32(8);
  }
  bool Little() const { return little_; }
  std::vector<uint8_t> bytes;

  void Put8(uint8_t v) { bytes.push_back(v); }
  void Put16(uint16_t v) {
    if (little_) {
      Put8(static_cast<uint8_t>(v));
      Put8(static_cast<uint8_t>(v >> 8));
    } else {
      Put8(static_cast<uint8_t>(v >> 8));
      Put8(static_cast<uint8_t>(v));
    }
  }
  void Put32(uint32_t v) {
    if (little_) {
      Put16(static_cast<uint16_t>(v));
      Put16(static_cast<uint16_t>(v >> 16));
    } else {
      Put16(static_cast<uint16_t>(v >> 16));
      Put16(static_cast<uint16_t>(v));
    }
  }
  void Set32(size_t at, uint32_t v) {
    std::vector<uint8_t> keep;
    keep.swap(bytes);
    Put32(v);
    for (int i = 0; i < 4; ++i) keep[at + i] = bytes[i];
    bytes.swap(keep);
  }
  uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
  // Appends a directory; returns the position of its next link.
  size_t Ifd(const std::vector<TestEntry>& entries, uint32_t next = 0) {
    Put16(static_cast<uint16_t>(entries.size()));
    for (const TestEntry& e : entries) {
      Put16(e.tag);
      Put16(e.type);
      Put32(e.count);
      if (e.inlineShort) {
        Put16(static_cast<uint16_t>(e.value));
        Put16(static_cast<uint16_t>(e.value >> 16));
      } else {
        Put32(e.value);
      }
    }
    const size_t link = bytes.size();
    Put32(next);
    return link;
  }
  void Stream(TMemoryStream& s) const {
    s.Clear();
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    s.SetPosition(0);
  }

 private:
  bool little_;
};
