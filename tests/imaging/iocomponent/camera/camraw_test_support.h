#pragma once
// Small camera raw files made by hand: a Bayer DNG and CIFF heaps.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/imaging/io/codec_test_support.h"

// A little-endian DNG of W x H 16-bit samples in an RGGB pattern, each
// colour's sample from `level(x, y, colour)`.
template <typename Level>
std::vector<uint8_t> MakeBayerDng(int W, int H, Level level, const std::string& make = "Qrcltest") {
  struct Entry {
    uint16_t tag, type;
    uint32_t count;
    std::vector<uint8_t> data;
  };
  std::vector<Entry> e;
  auto u16s = [](std::initializer_list<uint16_t> v) {
    std::vector<uint8_t> d;
    for (uint16_t x : v) d.insert(d.end(), {uint8_t(x), uint8_t(x >> 8)});
    return d;
  };
  auto u32s = [](std::initializer_list<uint32_t> v) {
    std::vector<uint8_t> d;
    for (uint32_t x : v) d.insert(d.end(), {uint8_t(x), uint8_t(x >> 8), uint8_t(x >> 16), uint8_t(x >> 24)});
    return d;
  };
  auto text = [](const std::string& s) {
    std::vector<uint8_t> d(s.begin(), s.end());
    d.push_back(0);
    return d;
  };
  const uint32_t dataBytes = uint32_t(W) * H * 2;
  e.push_back({254, 4, 1, u32s({0})});
  e.push_back({256, 4, 1, u32s({uint32_t(W)})});
  e.push_back({257, 4, 1, u32s({uint32_t(H)})});
  e.push_back({258, 3, 1, u16s({16, 0})});
  e.push_back({259, 3, 1, u16s({1, 0})});
  e.push_back({262, 3, 1, u16s({32803, 0})});
  e.push_back({271, 2, uint32_t(make.size() + 1), text(make)});
  e.push_back({272, 2, 6, text("Bayer")});
  e.push_back({273, 4, 1, u32s({0})});  // patched below
  e.push_back({274, 3, 1, u16s({1, 0})});
  e.push_back({277, 3, 1, u16s({1, 0})});
  e.push_back({278, 4, 1, u32s({uint32_t(H)})});
  e.push_back({279, 4, 1, u32s({dataBytes})});
  e.push_back({284, 3, 1, u16s({1, 0})});
  e.push_back({33421, 3, 2, u16s({2, 2})});
  e.push_back({33422, 1, 4, {0, 1, 1, 2}});
  e.push_back({50706, 1, 4, {1, 4, 0, 0}});
  e.push_back({50708, 2, 14, text("Qrcltest Bayer")});
  std::vector<uint8_t> cm;
  for (int i = 0; i < 9; ++i) {
    auto r = u32s({uint32_t(i % 4 == 0 ? 10000 : 0), 10000});
    cm.insert(cm.end(), r.begin(), r.end());
  }
  e.push_back({50721, 10, 9, cm});
  e.push_back({50778, 3, 1, u16s({21, 0})});
  e.push_back({50728, 5, 3, [&] {
                 std::vector<uint8_t> d;
                 for (int i = 0; i < 3; ++i) {
                   auto r = u32s({1, 1});
                   d.insert(d.end(), r.begin(), r.end());
                 }
                 return d;
               }()});
  std::vector<uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const size_t ifdSize = 2 + e.size() * 12 + 4;
  size_t extra = 8 + ifdSize;
  std::vector<uint8_t> ifd = u16s({uint16_t(e.size())}), tail;
  for (auto& x : e) {
    auto h = u16s({x.tag, x.type});
    auto c = u32s({x.count});
    ifd.insert(ifd.end(), h.begin(), h.end());
    ifd.insert(ifd.end(), c.begin(), c.end());
    if (x.data.size() <= 4) {
      x.data.resize(4, 0);
      ifd.insert(ifd.end(), x.data.begin(), x.data.end());
    } else {
      auto o = u32s({uint32_t(extra + tail.size())});
      ifd.insert(ifd.end(), o.begin(), o.end());
      tail.insert(tail.end(), x.data.begin(), x.data.end());
      if (tail.size() & 1) tail.push_back(0);
    }
  }
  ifd.insert(ifd.end(), {0, 0, 0, 0});
  const uint32_t pixels = uint32_t(extra + tail.size());
  for (size_t i = 0; i < e.size(); ++i)
    if (e[i].tag == 273) std::memcpy(&ifd[2 + i * 12 + 8], &pixels, 4);
  out.insert(out.end(), ifd.begin(), ifd.end());
  out.insert(out.end(), tail.begin(), tail.end());
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const int colour = (y & 1) == 0 ? ((x & 1) == 0 ? 0 : 1) : ((x & 1) == 0 ? 1 : 2);
      const uint16_t v = level(x, y, colour);
      out.push_back(uint8_t(v));
      out.push_back(uint8_t(v >> 8));
    }
  return out;
}

// A CIFF record: for tags with bits 14-15 = 01, Data holds the 8 in-record bytes.
struct CiffRec {
  uint16_t Tag;
  Bytes Data;
};

// A little-endian CIFF heap: the records' data, the table, the table's offset.
inline Bytes CiffHeap(const std::vector<CiffRec>& recs) {
  Bytes b, table;
  Put16(table, uint16_t(recs.size()));
  for (const auto& r : recs) {
    Put16(table, r.Tag);
    if ((r.Tag >> 14) == 1) {
      Bytes d = r.Data;
      d.resize(8, 0);
      table.insert(table.end(), d.begin(), d.end());
    } else {
      Put32(table, uint32_t(r.Data.size()));
      Put32(table, uint32_t(b.size()));
      b.insert(b.end(), r.Data.begin(), r.Data.end());
    }
  }
  const uint32_t at = uint32_t(b.size());
  b.insert(b.end(), table.begin(), table.end());
  Put32(b, at);
  return b;
}

// A CIFF file: the 26-byte header ("II", header length, "HEAPCCDR") and the root heap.
inline Bytes CiffFile(const Bytes& root) {
  Bytes f = {'I', 'I'};
  Put32(f, 26);
  for (char c : std::string("HEAPCCDR")) f.push_back(uint8_t(c));
  f.resize(26, 0);
  f.insert(f.end(), root.begin(), root.end());
  return f;
}
