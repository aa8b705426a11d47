#include "platform/encoding.h"

#include <gtest/gtest.h>

namespace encoding_test {

TEST(Encoding, Cp1252RoundTripsThroughUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
  EXPECT_EQ(Cp1252ToUtf8("\xE4"), "\xC3\xA4");      // a umlaut
  EXPECT_EQ(Utf8ToCp1252("\xE2\x98\x83"), "?");     // snowman is not in the code page
}

TEST(Encoding, Utf8Validation) {
  EXPECT_TRUE(IsValidUtf8("plain"));
  EXPECT_TRUE(IsValidUtf8("\xEF\xBF\xBD"));        // a real U+FFFD
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));           // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));       // surrogate
  EXPECT_FALSE(IsValidUtf8("\xE4"));               // Latin-1 byte
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));   // above U+10FFFF
}

// Text to show (a file name in another encoding): each malformed byte, and
// only those, becomes \xNN or U+FFFD; well-formed text is kept whole.
TEST(Encoding, MalformedBytesAreWrittenOutOrReplaced) {
  struct Case {
    const char* in;
    const char* escaped;
    const char* replaced;
  };
  for (const Case& c : {
           Case{"caf\xC3\xA9 \xEF\xBF\xBD", "caf\xC3\xA9 \xEF\xBF\xBD", "caf\xC3\xA9 \xEF\xBF\xBD"},
           Case{"caf\xE9.jpg", "caf\\xE9.jpg", "caf\xEF\xBF\xBD.jpg"},
           Case{"\xC0\xAF", "\\xC0\\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},        // overlong
           Case{"a\xED\xA0\x80", "a\\xED\\xA0\\x80", "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
           Case{"\xE2\x82", "\\xE2\\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},        // cut short
       }) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(EscapedUtf8(c.in), c.escaped);
    EXPECT_EQ(ReplacedUtf8(c.in), c.replaced);
    EXPECT_TRUE(IsValidUtf8(EscapedUtf8(c.in)));
    EXPECT_TRUE(IsValidUtf8(ReplacedUtf8(c.in)));
  }
}

TEST(Encoding, CaseMapCoversLatin1AndCp1252) {
  EXPECT_EQ(AnsiUpperCase("k\xC3\xB6ln \xC3\xBF \xC5\xA1"), "K\xC3\x96LN \xC5\xB8 \xC5\xA0");
  EXPECT_EQ(AnsiLowerCase("\xC3\x84\xC3\x96\xC3\x9C"), "\xC3\xA4\xC3\xB6\xC3\xBC");
  EXPECT_EQ(AnsiUpperCase("\xC3\x9F"), "\xC3\x9F");  // sharp s has no single upper case
  EXPECT_EQ(AnsiUpperCase("\xCF\x82\xCF\x83"), "\xCE\xA3\xCE\xA3");  // final and plain sigma
  EXPECT_TRUE(AnsiSameText("/m", "/M"));
  EXPECT_TRUE(AnsiSameText("\xC3\xA4pfel", "\xC3\x84PFEL"));
  EXPECT_LT(AnsiCompareText("abc", "ABD"), 0);
  EXPECT_GT(AnsiCompareText("abcd", "ABC"), 0);
}

}  // namespace encoding_test
