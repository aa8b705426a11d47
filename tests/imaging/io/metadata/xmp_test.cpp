#include "imaging/io/metadata/imxmp.h"

#include <gtest/gtest.h>

#include <string>

#include "imaging/io/ioparams.h"

namespace xmp_test {

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(Xmp, MarkerRoundTrip) {
  TIOParamsVals p;
  p.XmpPacket = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  const std::vector<uint8_t> m = BuildXmpMarker(p);
  EXPECT_EQ(m.size(), 29 + p.XmpPacket.size());
  TIOParamsVals q;
  ASSERT_TRUE(ReadXmpMarker(m.data(), static_cast<int64_t>(m.size()), q));
  EXPECT_EQ(q.XmpPacket, p.XmpPacket);
  TIOParamsVals empty;
  EXPECT_EQ(BuildXmpMarker(empty).size(), 29u);
}

TEST(Xmp, StartIsFoundOnlyInsideTheData) {
  const std::string id("http://ns.adobe.com/xap/1.0/\0", 29);
  struct Case {
    std::string bytes;
    int64_t start;  // -1: not XMP
  };
  const Case cases[] = {
      {id + "<x/>", 29},
      {id, -1},                                      // 29 bytes: too short
      {id.substr(0, 28) + "ab", -1},                 // no zero byte inside the data
      {"http://ns.adobe.com/xap/1.1/" + std::string(1, '\0') + "p", 29},  // first 24 characters only
      {"http://ns.adobe.com/xmp/1.0/" + std::string(1, '\0') + "p", -1},
      {"Exif" + std::string(40, '\0'), -1},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> copy = Bytes(k.bytes);
    const uint8_t* s = XmpPacketStart(copy.data(), static_cast<int64_t>(copy.size()));
    EXPECT_EQ(s == nullptr ? -1 : s - copy.data(), k.start) << k.bytes;
  }
  EXPECT_EQ(XmpPacketStart(id.data(), 10), nullptr);
}

}  // namespace

}  // namespace xmp_test
