#include "platform/console.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/sysutils.h"
#include "tests/support/temp_folder.h"

namespace console_test {

TEST(Charset, ConversionToTheLocaleSet) {
  const std::string text = "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xE4\xB8\xAD";  // Größe € 中
  EXPECT_EQ(Utf8ToCharset(text, "UTF-8"), text);
  EXPECT_EQ(Utf8ToCharset(text, "utf8"), text);
  EXPECT_EQ(Utf8ToCharset(text, "ISO-8859-1"), "Gr\xF6\xDF" "e ? ?");
  EXPECT_EQ(Utf8ToCharset(text, "CP1252"), "Gr\xF6\xDF" "e \x80 ?");
  EXPECT_EQ(Utf8ToCharset(text, "ANSI_X3.4-1968"), "Gr??e ? ?");
  EXPECT_EQ(Utf8ToCharset("a\xFF" "b", "ISO-8859-1"), "a?b");
  EXPECT_EQ(Utf8ToCharset(text, "NO-SUCH-SET"), "Gr??e ? ?");
  EXPECT_EQ(CharsetToUtf8("Gr\xF6\xDF" "e", "ISO-8859-1"), "Gr\xC3\xB6\xC3\x9F" "e");
  EXPECT_EQ(CharsetToUtf8("a\xC4" "b", "ANSI_X3.4-1968"), "a\xEF\xBF\xBD" "b");  // undecodable: U+FFFD
  EXPECT_TRUE(IsUtf8Codeset("utf-8"));
  EXPECT_FALSE(IsUtf8Codeset("ISO-8859-15"));
}

TEST(Console, WritesConvertedLines) {
  TempFolder tmp;
  const std::string f = tmp / "out.txt";
  {
    std::FILE* out = std::fopen(f.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    TConsoleWriter w(out, "ISO-8859-1");
    w.WriteLine("Lese Galerie-Datei \xC3\xA4.gdf");
    w.WriteLine();
    w.Write("Fertig.");
    std::fclose(out);
  }
  EXPECT_EQ(TempFolder::ReadText(f), "Lese Galerie-Datei \xE4.gdf\n\nFertig.");
}

TEST(Console, OutputErrorsRaiseInOutError) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "/dev/full missing";
  TConsoleWriter w(full, "UTF-8");
  EXPECT_THROW(w.WriteLine("x"), EInOutError);
  std::fclose(full);
}

}  // namespace console_test
