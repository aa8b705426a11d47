// The search for a TIFF structure embedded in a camera raw file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/io/metadata/exifblock.h"

namespace exifblock_test {

TEST(EmbeddedTiffTest, FindsHeadersWithin128KiB) {
  struct Row {
    size_t at;
    std::string header;
    int64_t expected;
  } rows[] = {
      {6, std::string("II*\0\x08\0\0\0", 8), 6},
      {0, std::string("MM\0*\0\0\0\x08", 8), 0},
      {10, std::string("IIRO\x08\0\0\0", 8), 10},
      {10, std::string("II*\0\xff\xff\xff\x7f", 8), -1},  // directory outside the stream
      {131072, std::string("II*\0\x08\0\0\0", 8), -1},
  };
  for (const Row& r : rows) {
    std::vector<uint8_t> data(r.at + 64, 0x20);
    std::copy(r.header.begin(), r.header.end(), data.begin() + static_cast<long>(r.at));
    TMemoryStream s;
    s.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
    s.SetPosition(0);
    EXPECT_EQ(FindEmbeddedTiffHeader(s), r.expected) << r.at;
    EXPECT_EQ(s.GetPosition(), 0);
  }
}

}  // namespace exifblock_test
