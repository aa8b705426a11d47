#include "imaging/io/tiff/tiffstruct.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "imaging/io/tiff/tiffvars.h"
#include "tests/imaging/io/tiff/tiff_test_support.h"

namespace tiffstruct_test {

namespace {

TiffIfdContext ContextOver(TMemoryStream& s, bool little) {
  TiffIfdContext c;
  c.LittleEndian = little;
  c.Stream = &s;
  return c;
}

TEST(TiffStructure, ChainsThatLoopEndAtTheFirstDirectoryVisitedTwice) {
  // Each row: directories A (at 8), B, C linked in a circle of the given length.
  for (int loop : {1, 2, 3}) {
    TiffBytes t(true);
    std::vector<size_t> links;
    std::vector<uint32_t> starts;
    for (int i = 0; i < loop; ++i) {
      starts.push_back(t.Here());
      links.push_back(t.Ifd({{256, 3, 1, 10, true}}));
    }
    for (int i = 0; i < loop; ++i) t.Set32(links[i], starts[(i + 1) % loop]);
    TMemoryStream s;
    t.Stream(s);
    TiffIfdContext c = ContextOver(s, true);
    int32_t count = 0;
    EXPECT_TRUE(LoadIfd(loop - 1, 8, c, count)) << loop;
    EXPECT_EQ(count, loop) << loop;
    EXPECT_FALSE(LoadIfd(loop, 8, c, count)) << loop;
  }
}

TEST(TiffStructure, EmptyDirectoryEndsTheChainAndIsNotCounted) {
  TiffBytes t(true);
  const size_t link = t.Ifd({{256, 3, 1, 1, true}});
  t.Set32(link, t.Here());
  t.Ifd({});
  t.Put32(0);
  TMemoryStream s;
  t.Stream(s);
  TiffIfdContext c = ContextOver(s, true);
  int32_t count = 0;
  EXPECT_TRUE(LoadIfd(0, 8, c, count));
  EXPECT_EQ(count, 1);
}

TEST(TiffStructure, ShortDirectoryKeepsOnlyTheEntriesThere) {
  TiffBytes t(true);
  t.Put16(10);  // claims 10 entries, 2 follow
  for (uint16_t tag : {256, 257}) {
    t.Put16(tag);
    t.Put16(3);
    t.Put32(1);
    t.Put32(77);
  }
  t.Put8(0);
  TMemoryStream s;
  t.Stream(s);
  TiffIfdContext c = ContextOver(s, true);
  int32_t count = 0;
  ASSERT_TRUE(LoadIfd(0, 8, c, count));
  EXPECT_EQ(c.EntryCount(), 2u);
  EXPECT_EQ(count, 0);  // reaches the end of the stream: not counted
  EXPECT_EQ(GetTagValue(257, 0, c), 77);
}

TEST(TiffStructure, InlineShortsFollowTheFileByteOrder) {
  for (bool little : {true, false}) {
    TiffBytes t(little);
    t.Ifd({{274, 3, 1, 6, true}, {297, 3, 2, (5u << 16) | 2u, true}, {1, 1, 1, 0x99, false}});
    TMemoryStream s;
    t.Stream(s);
    TiffIfdContext c = ContextOver(s, little);
    int32_t count = 0;
    ASSERT_TRUE(LoadIfd(0, 8, c, count));
    EXPECT_EQ(GetTagValue(274, 0, c), 6) << little;
    EXPECT_EQ(GetTagValueAt(297, 0, c), 2) << little;
    EXPECT_EQ(GetTagValueAt(297, 1, c), 5) << little;
    EXPECT_EQ(GetTagValueAt(297, 2, c), 0) << little;
    EXPECT_EQ(GetTagValue(999, -4, c), -4);
  }
}

TEST(TiffStructure, ArraysAreClampedToTheBytesThere) {
  TiffBytes t(false);
  const uint32_t dataAt = 8 + 2 + 3 * 12 + 4;
  t.Ifd({{273, 4, 1000000000u, dataAt}, {279, 3, 3, dataAt}, {258, 3, 3, dataAt + 6}});
  for (uint32_t v : {0x00010002u, 0x00030008u, 0x00080008u}) t.Put32(v);
  TMemoryStream s;
  t.Stream(s);
  TiffIfdContext c = ContextOver(s, false);
  int32_t count = 0;
  ASSERT_TRUE(LoadIfd(0, 8, c, count));
  EXPECT_EQ(GetTagArray(273, c).size(), 3u);
  EXPECT_EQ(GetTagArray(279, c), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(GetTagValueAt(279, 2, c), 3);
  TTIFFVars vars;
  EXPECT_TRUE(ReadBitsPerSample(c, vars));
  EXPECT_EQ(vars.BitsPerSample, 8);
  EXPECT_TRUE(GetTagBytes(273, c).size() <= 12u);
}

TEST(TiffStructure, RationalsTextsAndWideTexts) {
  TiffBytes t(true);
  const uint32_t dataAt = 8 + 2 + 7 * 12 + 4;
  t.Ifd({{282, 5, 1, dataAt},
         {283, 5, 2, dataAt + 8},
         {305, 2, 6, dataAt + 24},
         {36864, 7, 4, 0x30323230},
         {271, 2, 3, 0x00624100},
         {272, 2, 4, 0x006F6F46},
         {40091, 1, 6, dataAt + 30}});
  for (uint32_t v : {7u, 0u, 3u, 2u, 0xFFFFFFFEu, 4u}) t.Put32(v);
  for (char ch : std::string("abcde")) t.Put8(static_cast<uint8_t>(ch));
  t.Put8(0);
  for (int b : {72, 0, 105, 0, 0, 0}) t.Put8(static_cast<uint8_t>(b));
  TMemoryStream s;
  t.Stream(s);
  TiffIfdContext c = ContextOver(s, true);
  int32_t count = 0;
  ASSERT_TRUE(LoadIfd(0, 8, c, count));
  EXPECT_DOUBLE_EQ(GetTagRational(282, c), 7.0);  // denominator 0 counts as 1
  EXPECT_DOUBLE_EQ(GetTagRationalAt(283, 1, c), -0.5);
  EXPECT_DOUBLE_EQ(GetTagRationalAt(283, 2, c), 0.0);
  std::string text = "old";
  GetTagString(305, text, c);
  EXPECT_EQ(text, "abcde");
  GetTagInlineString(36864, text, c);
  EXPECT_EQ(text, "0220");
  GetTagString(271, text, c);
  EXPECT_EQ(text, std::string("\0Ab", 3));
  GetTagString(272, text, c);
  EXPECT_EQ(text, "Foo");  // the inline text's NUL is dropped too
  GetTagWideString(40091, text, c);
  EXPECT_EQ(text, "Hi");
  GetTagString(1234, text, c);
  EXPECT_EQ(text, "");
}

TEST(TiffStructure, ColorMapOnlyForSupportedDepthsAndClampedToItsCount) {
  struct Row {
    uint16_t bits;
    uint32_t count;
    int32_t expected;
  } rows[] = {{4, 48, 16}, {4, 30, 10}, {8, 48, 16}, {0, 48, 0}, {17, 48, 0}};
  for (const Row& r : rows) {
    TiffBytes t(true);
    const uint32_t dataAt = 8 + 2 + 2 * 12 + 4;
    t.Ifd({{258, 3, 1, r.bits, true}, {320, 3, r.count, dataAt}});
    for (uint32_t i = 0; i < r.count; ++i) t.Put16(static_cast<uint16_t>(i * 257));
    TMemoryStream s;
    t.Stream(s);
    TiffIfdContext c = ContextOver(s, true);
    int32_t count = 0;
    ASSERT_TRUE(LoadIfd(0, 8, c, count));
    TTIFFVars vars;
    ReadBitsPerSample(c, vars);
    ReadColorMap(c, vars);
    EXPECT_EQ(vars.ColorMapCount, r.expected) << r.bits << " " << r.count;
    if (r.expected > 0) {
      EXPECT_EQ(vars.ColorMap.size(), size_t{1} << r.bits);
      EXPECT_EQ(vars.ColorMap[1].Red, 1);
      EXPECT_EQ(vars.ColorMap[1].Green, static_cast<uint8_t>(1 + r.count / 3));
    }
  }
}

TEST(TiffStructure, ContentTests) {
  auto make = [](bool little, uint16_t width, bool rawTags, uint8_t ninth) {
    TiffBytes t(little);
    std::vector<TestEntry> e = {{256, 3, 1, width, true}, {257, 3, 1, 120, true}};
    if (rawTags) {
      e.push_back({330, 4, 1, 8});
      e.push_back({37398, 1, 4, 0x00000001});
    }
    t.Ifd(e);
    std::vector<uint8_t> b = t.bytes;
    b[8] = ninth;
    b[9] = 0;
    // keep the entry count: the first byte of the count is the ninth byte
    if (little) b[8] = static_cast<uint8_t>(e.size());
    return b;
  };
  auto isTiff = [](const std::vector<uint8_t>& b, bool raw) {
    TMemoryStream s;
    s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    s.SetPosition(3);
    const bool r = raw ? IsRawInTiff(s) : IsTiff(s);
    EXPECT_EQ(s.GetPosition(), 3);
    return r;
  };
  EXPECT_TRUE(isTiff(make(true, 160, false, 0), false));
  EXPECT_FALSE(isTiff(make(false, 160, false, 0xBA), false));
  EXPECT_TRUE(isTiff(make(true, 160, true, 0), true));
  EXPECT_FALSE(isTiff(make(true, 200, true, 0), true));
  EXPECT_FALSE(isTiff(make(true, 160, false, 0), true));
  EXPECT_FALSE(isTiff({'I', 'I', 42, 0, 8, 0, 0, 0}, false));
}

TEST(TiffStructure, DottedText) {
  EXPECT_EQ(BytesToDottedText(std::string("\2\2\0\0", 4)), "2.2.0.0");
  EXPECT_EQ(DottedTextToBytes("2.2.0.0"), std::string("\2\2\0\0", 4));
  EXPECT_EQ(DottedTextToBytes("2.x.300"), std::string("\2\0\x2C", 3));
}

TEST(TiffStructure, DoubleToRationalStaysInRange) {
  struct Row {
    double value;
    int32_t numerator;
    int32_t denominator;
  } rows[] = {{0.5, 500000, 1000000},
              {3000.25, 300025000, 100000},
              {-3000.25, -300025000, 100000},
              {72, 72000000, 1000000},
              {1e20, std::numeric_limits<int32_t>::max(), 1},
              {-1e20, std::numeric_limits<int32_t>::min(), 1},
              {std::nan(""), 0, 1000000}};
  for (const Row& r : rows) {
    int32_t den = 0;
    EXPECT_EQ(DoubleToRational(den, r.value), r.numerator) << r.value;
    EXPECT_EQ(den, r.denominator) << r.value;
    EXPECT_GE(den, 1);
  }
}

TEST(TiffStructure, TagListWritesInlineAndOutOfLineValues) {
  TMemoryStream s;
  uint8_t aborting = 0;
  s.WriteBuffer("IIxx", 3);  // odd position: data must land on even ones
  TiffTagList list(s, aborting);
  list.AddAsciiTag(270, "abc");  // with its NUL it fits the value field
  list.AddAsciiTag(305, "abcd");  // with its NUL it does not
  list.AddAsciiTag(306, "");
  list.AddShortsTag(297, {1, 2});
  list.AddShortsTag(258, {8, 8, 8});
  list.AddRationalTag(282, 1, 300);
  const int64_t ifd = list.WriteIfd(0);
  EXPECT_EQ(aborting, 0);
  EXPECT_EQ(ifd % 2, 0);
  ASSERT_EQ(list.Entries.size(), 5u);
  EXPECT_EQ(list.Entries[0].Tag, 258);  // sorted
  const TiffTagEntry* ascii = nullptr;
  for (const TiffTagEntry& e : list.Entries) {
    if (e.Tag == 270) {
      EXPECT_EQ(e.Count, 4u);
      EXPECT_EQ(e.Value, 0x00636261u);
    }
    if (e.Tag == 305) ascii = &e;
    if (e.Tag == 297) {
      EXPECT_EQ(e.Value, 0x00020001u);
    }
    if (e.Count * TiffTypeSize(e.FieldType) > 4) {
      EXPECT_EQ(e.Value % 2, 0u);
    }
  }
  ASSERT_NE(ascii, nullptr);
  EXPECT_EQ(ascii->Count, 5u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()) + ascii->Value, 5), std::string("abcd\0", 5));
}

}  // namespace

}  // namespace tiffstruct_test
