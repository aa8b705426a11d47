#include "imaging/io/metadata/imiptc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace iptc_test {

namespace {

std::string Text(const TIMIPTCInfoList& l, int32_t i) {
  return std::string(reinterpret_cast<const char*>(l.Data(i)), static_cast<size_t>(l.Length(i)));
}

TEST(IptcList, BlockWithoutHeaderHasTheRecordVersionAndPad) {
  TIMIPTCInfoList l;
  l.AddRecord(2, 5, "abc", 3);
  const std::vector<uint8_t> b = l.BuildBlock(false);
  const std::vector<uint8_t> expected = {0x1C, 2, 0, 0, 2, 0, 2, 0x1C, 2, 5, 0, 3, 'a', 'b', 'c', 0};
  EXPECT_EQ(b, expected);
  EXPECT_TRUE(TIMIPTCInfoList().BuildBlock(true).empty());
}

// A 40,000-byte dataset takes the extended length; with an odd total the
// block gets a pad byte; both parse back unchanged.
TEST(IptcList, LargeDatasetRoundTrips) {
  for (bool header : {true, false}) {
    SCOPED_TRACE(header);
    TIMIPTCInfoList l;
    std::vector<uint8_t> big(40000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    l.AddRecord(2, 202, big.data(), 40000);
    l.AddRecord(2, 120, "odd", 3);
    l.AddRecord(2, 0, "\x00\x04", 2);  // record version: written by the builder only
    l.AddRecord(2, 25, "", 0);         // empty: skipped
    const std::vector<uint8_t> b = l.BuildBlock(header);
    const size_t head = header ? 26 : 7;
    const size_t body = 9 + 40000 + 5 + 3;
    // An odd total gets one pad byte (the case with the header).
    ASSERT_EQ(b.size(), head + body + (head + body) % 2);
    EXPECT_EQ(b.size() % 2, 0u);
    EXPECT_EQ(b[head + 3], 0x80);
    EXPECT_EQ(b[head + 4], 0x04);
    if (header) {
      const uint32_t size = (b[22] << 24) | (b[23] << 16) | (b[24] << 8) | b[25];
      EXPECT_EQ(size, body);
    }
    TIMIPTCInfoList back;
    back.AddRecord(1, 1, "x", 1);
    ASSERT_TRUE(back.ParseBlock(b.data(), static_cast<int64_t>(b.size())));
    EXPECT_FALSE(back.UserChanged);
    ASSERT_EQ(back.Count(), header ? 2 : 3);  // without the header the version dataset reads back
    const int32_t first = header ? 0 : 1;
    EXPECT_EQ(back.RecordNumber(first), 2);
    EXPECT_EQ(back.DataSet(first), 202);
    ASSERT_EQ(back.Length(first), 40000);
    EXPECT_EQ(std::vector<uint8_t>(back.Data(first), back.Data(first) + 40000), big);
    EXPECT_EQ(Text(back, first + 1), "odd");
  }
}

// The Photoshop resource's size field is passed over whole: a size with a
// 0x1C byte in it (7,290 = 0x1C7A) is not taken for the first dataset.
TEST(IptcList, ResourceSizeWithTagMarkerByte) {
  TIMIPTCInfoList l;
  const std::vector<uint8_t> data(7285, 'a');
  l.AddRecord(2, 120, data.data(), 7285);
  const std::vector<uint8_t> b = l.BuildBlock(true);
  ASSERT_EQ(b[24], 0x1C);
  TIMIPTCInfoList back;
  ASSERT_TRUE(back.ParseBlock(b.data(), static_cast<int64_t>(b.size())));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Length(0), 7285);
  // A resource with a name: "8BIM", 0x04 0x04, name "ab" (3 bytes, padded
  // to 4), the size, then the dataset.
  std::vector<uint8_t> named = {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0, '8', 'B', 'I',
                                'M', 4, 4, 2, 'a', 'b', 0, 0, 0, 0, 7, 0x1C, 2, 5, 0, 2, 'h', 'i', 0};
  ASSERT_TRUE(back.ParseBlock(named.data(), static_cast<int64_t>(named.size())));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(Text(back, 0), "hi");
}

TEST(IptcList, ParseStartsAtTheFirstTagMarker) {
  const uint8_t b[] = {'j', 'u', 'n', 'k', 0x1C, 0x1C, 0x1C, 2, 5, 0, 2, 'h', 'i'};
  TIMIPTCInfoList l;
  ASSERT_TRUE(l.ParseBlock(b, sizeof b));
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.DataSet(0), 5);
  EXPECT_EQ(Text(l, 0), "hi");
}

// Truncated and hostile lengths end the parse at the last complete dataset
// without reading outside the buffer.
TEST(IptcList, BadLengthsEndTheParse) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t records;
  };
  const Case cases[] = {
      {"length past the end", {0x1C, 2, 5, 0, 1, 'a', 0x1C, 2, 6, 0, 9, 'b'}, 1},
      {"extended length cut short", {0x1C, 2, 5, 0, 1, 'a', 0x1C, 2, 6, 0x80, 0x04, 0, 0}, 1},
      {"extended length 0x80000000", {0x1C, 2, 5, 0x80, 0x04, 0x80, 0, 0, 0, 'x'}, 0},
      {"extended length 0xFFFFFFFF", {0x1C, 2, 5, 0x80, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 'x'}, 0},
      {"head cut short", {0x1C, 2, 5, 0}, 0},
      {"only markers", {0x1C, 0x1C, 0x1C}, 0},
      {"Photoshop header without resource", {'P', 'h', 'o', 't', 'o', 's', 'h', 'o', 'p', ' ', '3', '.', '0', 0, 0x1C, 2, 5, 0, 1, 'a'}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TIMIPTCInfoList l;
    // An exact-size heap copy, so a read past it is caught by the sanitizers.
    std::vector<uint8_t> copy(k.bytes);
    l.ParseBlock(copy.data(), static_cast<int64_t>(copy.size()));
    EXPECT_EQ(l.Count(), k.records);
  }
  TIMIPTCInfoList l;
  EXPECT_FALSE(l.ParseBlock(nullptr, 0));
  EXPECT_TRUE(l.UserChanged);
}

TEST(IptcList, AssignAndAccessors) {
  TIMIPTCInfoList a;
  EXPECT_EQ(a.AddRecord(2, 5, "t", 1), 0);
  EXPECT_EQ(a.AddRecord(2, 5, nullptr, 4), -1);
  EXPECT_EQ(a.AddRecord(2, 5, "t", -1), -1);
  TIMIPTCInfoList b;
  b.Assign(&a);
  EXPECT_TRUE(b.UserChanged);
  EXPECT_EQ(b.Count(), 1);
  EXPECT_EQ(b.RecordNumber(5), 0);
  EXPECT_EQ(b.Data(-1), nullptr);
  EXPECT_EQ(b.Length(1), 0);
}

}  // namespace

}  // namespace iptc_test
