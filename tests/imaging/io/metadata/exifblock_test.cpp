// EXIF block and XMP packet helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/io/metadata/exifblock.h"

namespace {
std::vector<uint8_t> Of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
}  // namespace

TEST(XmpPacketTest, IdentifierNulAndLengthDecide) {
  const std::string id(kXmpNamespace, kXmpMarkerHeaderLength);
  struct Row {
    const char* name;
    std::string data;
    bool found;
    std::string packet;
  } rows[] = {
      {"identifier and packet", id + "<x/>", true, "<x/>"},
      {"29 bytes only", id, false, ""},
      {"30 bytes", id + "a", true, "a"},
      {"other identifier", "http://ns.adobe.com/xmp/extension/" + std::string(1, '\0') + "abc", false, ""},
      {"no NUL inside the data", std::string(kXmpNamespace) + "abcdef", false, ""},
  };
  for (const Row& r : rows) {
    std::vector<uint8_t> d = Of(r.data);
    TIOParamsVals p;
    EXPECT_EQ(ReadXmpMarker(d.data(), static_cast<int64_t>(d.size()), p), r.found) << r.name;
    EXPECT_EQ(p.XmpPacket, r.packet) << r.name;
  }
}

TEST(XmpPacketTest, BuildGivesIdentifierThenPacket) {
  TIOParamsVals p;
  std::vector<uint8_t> b;
  BuildXmpMarker(p, b);
  EXPECT_EQ(b.size(), 29u);
  EXPECT_EQ(b.back(), 0);
  p.XmpPacket = "<x:xmpmeta/>";
  BuildXmpMarker(p, b);
  TIOParamsVals back;
  ASSERT_TRUE(ReadXmpMarker(b.data(), static_cast<int64_t>(b.size()), back));
  EXPECT_EQ(back.XmpPacket, p.XmpPacket);
}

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
