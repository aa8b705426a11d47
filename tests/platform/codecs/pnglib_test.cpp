// The one PNG chunk walk: what it visits and where it stops, for chunks the
// file holds whole, cuts short, or claims past its end.
#include "platform/codecs/pnglib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pnglib_test {

namespace {

void Chunk(std::vector<uint8_t>& out, const char* type, uint32_t length, size_t dataBytes, bool crc = true) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), dataBytes, 0x55);
  if (crc) out.insert(out.end(), 4, 0);
}

// Type, present bytes and completeness of each visited chunk.
std::string Walk(const std::vector<uint8_t>& file) {
  std::string seen;
  pnglib::WalkPngChunks(
      8, static_cast<int64_t>(file.size()),
      [&](int64_t pos, uint8_t (&head)[8]) {
        std::memcpy(head, file.data() + pos, 8);
        return true;
      },
      [&](const pnglib::TPngChunk& c) {
        seen += std::string(c.Type, 4) + ":" + std::to_string(c.Present) + (c.Complete ? " " : "! ");
        return true;
      });
  return seen;
}

TEST(PngChunkWalk, VisitsAndStops) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* seen;
  };
  auto file = [](auto build) {
    std::vector<uint8_t> f(8, 0);  // the signature's place
    build(f);
    return f;
  };
  const Case cases[] = {
      {"whole chunks up to IEND, nothing after it", file([](auto& f) {
         Chunk(f, "IHDR", 13, 13);
         Chunk(f, "IDAT", 5, 5);
         Chunk(f, "IEND", 0, 0);
         Chunk(f, "tEXt", 2, 2);
       }),
       "IHDR:13 IDAT:5 IEND:0 "},
      {"a length past the end: the bytes there, then the walk stops", file([](auto& f) {
         Chunk(f, "IHDR", 13, 13);
         Chunk(f, "iCCP", 0xFFFFFFF0u, 6, false);
       }),
       "IHDR:13 iCCP:6! "},
      {"data whole but the CRC cut off", file([](auto& f) { Chunk(f, "IDAT", 4, 4, false); }), "IDAT:4! "},
      {"fewer than 8 bytes of a head are no chunk", file([](auto& f) {
         Chunk(f, "IDAT", 1, 1);
         f.insert(f.end(), {0, 0, 0});
       }),
       "IDAT:1 "},
  };
  for (const Case& c : cases) EXPECT_EQ(Walk(c.file), c.seen) << c.what;
}

}  // namespace

}  // namespace pnglib_test
