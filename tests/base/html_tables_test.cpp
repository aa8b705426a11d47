#include "base/html_tables.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/charset.h"
#include "platform/encoding.h"

namespace html_tables_test {

TEST(HtmlTables, EntityNames) {
  EXPECT_EQ(HtmlEntityName(160), "nbsp");
  EXPECT_EQ(HtmlEntityName(173), "shy");
  EXPECT_EQ(HtmlEntityName(192), "Agrave");
  EXPECT_EQ(HtmlEntityName(215), "times");
  EXPECT_EQ(HtmlEntityName(223), "szlig");
  EXPECT_EQ(HtmlEntityName(224), "agrave");
  EXPECT_EQ(HtmlEntityName(247), "divide");
  EXPECT_EQ(HtmlEntityName(255), "yuml");
  EXPECT_EQ(HtmlEntityNameOf(U'\u00E4'), "auml");
  EXPECT_EQ(HtmlEntityNameOf(U'\u0100'), "");
  EXPECT_EQ(HtmlEntityNameOf(U'\u009F'), "");
  std::set<std::string_view> unique(HtmlEntityNames.begin(), HtmlEntityNames.end());
  EXPECT_EQ(unique.size(), 96u);
  for (auto n : HtmlEntityNames) {
    EXPECT_GE(n.size(), 2u);
    EXPECT_LE(n.size(), 6u);
  }
  // Upper- and lower-case letters pair up: "Agrave" 192 and "agrave" 224.
  for (int b = 192; b <= 222; ++b) {
    if (b == 215) continue;  // times / divide
    std::string upper(HtmlEntityName(static_cast<uint8_t>(b)));
    std::string lower(HtmlEntityName(static_cast<uint8_t>(b + 32)));
    if (upper == "ETH" || upper == "THORN" || upper == "AElig") {
      EXPECT_EQ(AnsiLowerCase(upper), lower);
      continue;
    }
    EXPECT_EQ(std::string(1, static_cast<char>(upper[0] + 32)) + upper.substr(1), lower) << b;
  }
}

TEST(HtmlTables, Windows1252CodePoints) {
  EXPECT_EQ(Win1252CodePoint(128), 8364);
  EXPECT_EQ(Win1252CodePoint(130), 8218);
  EXPECT_EQ(Win1252CodePoint(153), 8482);
  EXPECT_EQ(Win1252CodePoint(159), 376);
  for (int b : {129, 141, 143, 144, 157}) EXPECT_EQ(Win1252CodePoint(static_cast<uint8_t>(b)), b);
  // The code page as the system's converter defines it, for every byte it
  // defines (an independent table).
  for (int b = 128; b < 160; ++b) {
    const std::string utf8 = CharsetToUtf8(std::string(1, static_cast<char>(b)), "CP1252");
    if (utf8 == "\xEF\xBF\xBD") continue;  // left undefined by the code page
    size_t pos = 0;
    EXPECT_EQ(Win1252CodePoint(static_cast<uint8_t>(b)), NextCodePoint(utf8, pos)) << b;
  }
  // The same code page as the runtime's converter.
  for (int b = 128; b < 160; ++b)
    EXPECT_EQ(Win1252CodePoint(static_cast<uint8_t>(b)), Cp1252ToCodePoint(static_cast<uint8_t>(b))) << b;
}

}  // namespace html_tables_test
