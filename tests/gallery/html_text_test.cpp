#include "gallery/HtmlText.h"

#include <gtest/gtest.h>

#include "gallery_test_support.h"
#include "platform/sysutils.h"

namespace html_text_test {

namespace {

struct EncodeCase {
  const char* input;
  const char* expected;
};

TEST(HtmlEncode, KeepsTagsAndReferencesEscapesTheRest) {
  const EncodeCase cases[] = {
      {"", ""},
      {"<b>Kölner</b> & \"Dom\"", "<b>K&ouml;lner</b> &amp; &quot;Dom&quot;"},
      {"a &amp; b &#8364; &#x20AC; &nbsp;", "a &amp; b &#8364; &#x20AC; &nbsp;"},
      {"a & b", "a &amp; b"},
      {"R&D rules", "R&amp;D rules"},
      {"ends with &", "ends with &"},
      {"cut &copy", "cut &copy"},
      {"1 < 2", "1 &lt; 2"},
      {"x<3", "x&lt;3"},
      {"last <", "last &lt;"},
      {"line<br>next <!-- c -->", "line<br>next <!-- c -->"},
      {"<a href=\"x.htm\">\"q\"</a>", "<a href=\"x.htm\">&quot;q&quot;</a>"},
      {"a > b", "a &gt; b"},
      {"it's", "it's"},
      {"tab\there", "tab\there"},
      // Latin-1 range by name, everything else non-ASCII by number.
      {"\xC2\xA0", "&nbsp;"},
      {"\xC2\xAD", "&shy;"},
      {"×ß÷ÿ", "&times;&szlig;&divide;&yuml;"},
      {"€", "&#8364;"},
      {"\xC2\x81", "&#129;"},
      {"😀", "&#128512;"},
      {"<ä>", "&lt;&auml;&gt;"},
      // Stray 8-bit bytes are Windows-1252 text, not lost characters.
      {"\x80 \x81 \xE4 \xA0\xFF", "&#8364; &#129; &auml; &nbsp;&yuml;"},
      {"�", "&#65533;"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlEncode(c.input), c.expected) << c.input;
}

TEST(HtmlEncode, WellFormedReferenceRule) {
  EXPECT_TRUE(IsWellFormedReference(""));
  EXPECT_TRUE(IsWellFormedReference("amp;"));
  EXPECT_TRUE(IsWellFormedReference("#"));
  EXPECT_TRUE(IsWellFormedReference("#x"));
  EXPECT_TRUE(IsWellFormedReference("#x41;"));
  EXPECT_TRUE(IsWellFormedReference("copy"));
  EXPECT_FALSE(IsWellFormedReference(" b"));
  EXPECT_FALSE(IsWellFormedReference("ab c;"));
  EXPECT_FALSE(IsWellFormedReference("a-b;"));
}

TEST(HtmlEncodeMultiline, TrimsAndBreaksLines) {
  EXPECT_EQ(HtmlEncodeMultiline("", true), "");
  EXPECT_EQ(HtmlEncodeMultiline("one\ntwo", true), "one<br />\r\ntwo");
  EXPECT_EQ(HtmlEncodeMultiline("\r\n\r\none\r\ntwo\rthree\n\n", false), "one<br>\r\ntwo<br>\r\nthree");
  EXPECT_EQ(HtmlEncodeMultiline("  a & b  ", false), "a &amp; b");
}

TEST(PageFiles, LoadAndSaveWholeFiles) {
  TempDir dir;
  EXPECT_EQ(LoadFileToString(dir / "missing.htm"), "");
  EXPECT_EQ(LoadFileToString(dir.Path()), "");  // a folder is no file
  const std::string bytes("a\0b\r\nä", 7);
  SaveStringToFile(bytes, dir / "page.htm");
  EXPECT_EQ(LoadFileToString(dir / "page.htm"), bytes);
  SaveStringToFile("short", dir / "page.htm");
  EXPECT_EQ(ReadWholeFile(dir / "page.htm"), "short");
  EXPECT_THROW(SaveStringToFile("x", dir / "no/such/folder.htm"), EInOutError);
}

}  // namespace

// Values from picture files are data: nothing in them may become markup.
TEST(HtmlEscapeAll, EscapesEverythingThatMeansSomething) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"<Digimax i50 MP3>", "&lt;Digimax i50 MP3&gt;"},
      {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"AT&T &amp; \"Co\"", "AT&amp;T &amp;amp; &quot;Co&quot;"},
      {"Lens ##CAPTION##", "Lens &#35;&#35;CAPTION&#35;&#35;"},
      {"Köln € \xE4", "K&ouml;ln &#8364; &auml;"},
  };
  for (const auto& c : cases) EXPECT_EQ(HtmlEscapeAll(c.in), c.out) << c.in;
}

}  // namespace html_text_test
