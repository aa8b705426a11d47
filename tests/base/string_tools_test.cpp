#include "base/string_tools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace string_tools_test {

TEST(StringTools, ChooseStrAndPadding) {
  EXPECT_EQ(ChooseStr(false, "no", "yes"), "no");
  EXPECT_EQ(ChooseStr(true, "no", "yes"), "yes");
  struct Case {
    int32_t value, width;
    const char* text;
  };
  const Case cases[] = {{7, 4, "0007"},   {12345, 4, "12345"}, {0, 3, "000"}, {-5, 4, "00-5"},
                        {-5, 0, "-5"},    {INT32_MIN, 12, "0-2147483648"}, {3, -1, "3"}};
  for (const auto& c : cases) EXPECT_EQ(ZeroPadInt(c.value, c.width), c.text) << c.value;
  EXPECT_EQ(IncludeTrailingSlash("thumbs"), "thumbs/");
  EXPECT_EQ(IncludeTrailingSlash("thumbs/"), "thumbs/");
  EXPECT_EQ(IncludeTrailingSlash(""), "");
}

TEST(StringTools, FormatByteSizeUnitsAndRounding) {
  TFormatSettings de;
  de.DecimalSeparator = ",";
  struct Case {
    char sep;
    int32_t decimals;
    int64_t size;
    const char* text;
  };
  const Case cases[] = {
      {',', 1, 1536, "1,5 KB"},
      {',', 1, 1280, "1,3 KB"},  // 1.25: halves away from zero
      {',', 1, 1048576, "1024,0 KB"},
      {',', 1, 1048577, "1,0 MB"},
      {',', 1, 500, "500,0 Bytes"},
      {',', 1, 0, "0,0 Bytes"},
      {',', 1, 1024, "1024,0 Bytes"},
      {',', 1, 1025, "1,0 KB"},
      {',', 1, -1, "?"},
      {',', 1, 1099511627776LL, "1024,0 GB"},
      {',', 2, 1099511627776LL * 3 / 2, "1,50 TB"},
      {',', 0, 1536, "2 KB"},
      {'.', 1, 1536, "1.5 KB"},
      {'\0', 1, 1536, "1,5 KB"},  // the settings' separator
      {',', 1, INT64_MAX, "8388608,0 TB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatByteSize(c.sep, c.decimals, c.size, de), c.text) << c.size;
}

TEST(StringTools, PosFromSearchesBytesFromAPosition) {
  const std::string t = "x##y##";
  EXPECT_EQ(PosFrom("##", t, 1), 2);
  EXPECT_EQ(PosFrom("##", t, 3), 5);
  EXPECT_EQ(PosFrom("##", t, 4), 5);
  EXPECT_EQ(PosFrom("##", t, 6), 0);
  EXPECT_EQ(PosFrom("##", t, 7), 0);
  EXPECT_EQ(PosFrom("##", t, 8), 0);
  EXPECT_EQ(PosFrom("##", t, 0), 0);
  EXPECT_EQ(PosFrom("", t, 1), 0);
  EXPECT_EQ(PosFrom("Y", t, 1), 0);
  EXPECT_EQ(PosFrom("\xC3\xA4", "a\xC3\xA4", 1), 2);
}

TEST(StringTools, StringPartsWithoutTrimming) {
  const std::string t = "a\rb\rc";
  EXPECT_EQ(GetStringPart(t, "\r", 1), "a");
  EXPECT_EQ(GetStringPart(t, "\r", 2), "b");
  EXPECT_EQ(GetStringPart(t, "\r", 3), "c");
  EXPECT_EQ(GetStringPart(t, "\r", 4), "");
  EXPECT_EQ(GetStringPart(t, "\r", 0), "");
  EXPECT_EQ(CountStringParts(t, "\r"), 3);
  EXPECT_EQ(CountStringParts("", "\r"), 0);
  EXPECT_EQ(CountStringParts("a\r", "\r"), 2);
  EXPECT_EQ(GetStringPart("a\r", "\r", 2), "");
  EXPECT_EQ(GetStringPart("a\r\rc", "\r", 2), "");
  EXPECT_EQ(GetStringPart("a\r\rc", "\r", 3), "c");
  EXPECT_EQ(GetStringPart("Naming Convention Defaults\rDefault Indexpage Postfix\r", "\r", 3), "");
  EXPECT_EQ(GetStringPart("a::b", "::", 2), "b");
  EXPECT_EQ(CountStringParts("a::b::", "::"), 3);
  EXPECT_EQ(GetStringPartInt("x;0x1F;z", ";", 2), 31);
  EXPECT_EQ(GetStringPartInt("x;12;z", ";", 1), 0);
  EXPECT_EQ(GetStringPartInt("x;12;z", ";", 2), 12);
}

TEST(StringTools, StrToFloatDefSepReadsOneGrammar) {
  struct Case {
    const char* text;
    char sep;
    double value;
  };
  const double d = -99;
  const Case cases[] = {
      {"0.5", '.', 0.5},     {"0,5", '.', d},       {"0,5", ',', 0.5},     {"1.5", ',', 1.5},
      {"", '.', d},          {"1.5 ", '.', d},      {"  1.5", '.', 1.5},   {"-2", '.', -2},
      {"+2.", '.', 2},       {".25", '.', 0.25},    {".", '.', d},         {"-", '.', d},
      {"1e3", '.', 1000},    {"1E-2", '.', 0.01},   {"1e", '.', d},        {"1e+", '.', d},
      {"1,5,6", ',', d},     {"1e400", '.', d},     {"1e-400", '.', 0},    {"0x10", '.', d},
      {"inf", '.', d},       {"nan", '.', d},       {"12abc", '.', d},     {"\t1", '.', d},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToFloatDefSep(c.text, c.sep, d), c.value) << c.text;
}

TEST(StringTools, XmlEscapeKeepsBytesAboveControls) {
  EXPECT_EQ(XmlEscape("a\x0C" "b\tc\r\nd"), "ab\tc\r\nd");
  EXPECT_EQ(XmlEscape("<a href=\"x\">&amp;'</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;amp;&apos;&lt;/a&gt;");
  std::string controls;
  for (int c = 0; c < 32; ++c) controls += static_cast<char>(c);
  EXPECT_EQ(XmlEscape(controls), "\t\n\r");
  EXPECT_EQ(XmlEscape("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \x7F"), "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \x7F");
  EXPECT_EQ(XmlEscape(std::string("a\0b", 3)), "ab");
}

TEST(StringTools, BufferToStr) {
  const char bytes[] = {'a', '\0', 'b'};
  EXPECT_EQ(BufferToStr(bytes, 3), std::string("a\0b", 3));
  EXPECT_EQ(BufferToStr(bytes, 0), "");
  EXPECT_EQ(BufferToStr(bytes, -1), "");
}

}  // namespace string_tools_test
