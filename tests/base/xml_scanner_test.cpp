#include "base/xml_scanner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/encoding.h"
#include "tests/base/xml_test_util.h"

namespace xml_scanner_test {

using xml_test::Describe;
using xml_test::TempDir;
using xml_test::Walk;
using xml_test::WalkText;

namespace {

struct PartsCase {
  const char* doc;
  const char* parts;
};

// Part sequences with whitespace normalisation on (the default).
TEST(XmlScanner, PartSequences) {
  const PartsCase cases[] = {
      {"", ""},
      {"<a>  x  y  </a>", "<a> T(x y) </a>"},
      {"<a> </a>", "<a> </a>"},  // a blank-only text is skipped
      // A bare "&" stays in the text, as browsers keep it.
      {"<a>AT&T</a>", "<a> T(AT&T) </a>"},
      // A stray "&" must not swallow markup up to some later ";".
      {"<a>AT&T rocks</a><b>x;</b>", "<a> T(AT&T rocks) </a> <b> T(x;) </b>"},
      // Nor text up to a ";" across characters that no name holds.
      {"<a>Q&A|B; x&y(1); R&D.2;</a>", "<a> T(Q&A|B; x&y(1); RD.2) </a>"},
      // A "<" that starts no markup is text too.
      {"<a>1 < 2 <= 3 <3</a>", "<a> T(1 < 2 <= 3 <3) </a>"},
      {"< b", "T(< b)"},
      {"<a>&lt;b&gt;</a>", "<a> T(<b>) </a>"},
      {"<a>&#x41;&#66;&#X43;&#$44;</a>", "<a> T(ABCD) </a>"},
      {"<a>&#8364;|&#20013;|&#228;</a>", "<a> T(€|中|ä) </a>"},
      {"<a>&#0;&#xD800;&#x110000;&#-5;</a>", "<a> T(¿¿¿¿) </a>"},
      {"<a>a&#zz;b</a>", "<a> T(a b) </a>"},  // not a number: a blank
      {"<a>&undeclared;</a>", "<a> T(undeclared) </a>"},
      {"<a>&amp;lt;</a>", "<a> T(&lt;) </a>"},
      {"<?php echo 1 ?>", "?php( echo 1 )"},
      {"<img src=\"x\"/>", "<img/>"},
      {"<br/>", "<br/>"},
      {"</p >", "</p>"},
      {"<a><![CDATA[x<y&amp;]]></a>", "<a> C(x<y&amp;) </a>"},
      {"<a><![CDATA[]]></a>", "<a> C() </a>"},
      {"<!-- c --><a/>", "!-- <a/>"},
      {"<?xml version=\"1.0\"?><a/>", "?xml <a/>"},
      // Unterminated constructs end at the end of the text.
      {"<!-- c", "!--"},
      {"<?pi x", "?pi( x)"},
      {"<?", "?()"},
      {"<a><![CDATA[abc", "<a> C(abc)"},
      {"<a b=\"1", "<a>"},
      {"<a", "<a>"},
      {"<", "<>"},
      {"&", "T(&)"},
      {"x&", "T(x&)"},
      {"<!DOCTYPE", "!DOCTYPE"},
      {"<!DOCTYPE r [", "!DOCTYPE"},
      // A DOCTYPE whose "]>" is missing ends before the first tag, which
      // is read as the root it is.
      {"<!DOCTYPE r [<!ENTITY e \"x\">\n<r>&e;</r>", "!DOCTYPE <r> T(x) </r>"},
      {"<!DOCTYPE r\n<r/>", "!DOCTYPE <r/>"},
      {"<?xml ", "?xml"},
      {"<![CDATA[", "C()"},
  };
  for (const auto& c : cases) EXPECT_EQ(WalkText(c.doc), c.parts) << c.doc;
}

TEST(XmlScanner, WhitespaceKeptWithoutNormalisation) {
  EXPECT_EQ(WalkText("<a>  x  y  </a>", false), "<a> T(  x  y  ) </a>");
  EXPECT_EQ(WalkText("<a> </a>", false), "<a> T( ) </a>");
  // The switch may change between parts and takes effect at the next text.
  TXmlParser p;
  p.LoadFromText("<a xml:space=\"preserve\"> 1 </a><b> 2 </b>");
  std::vector<std::string> texts;
  while (p.NextPart()) {
    if (p.PartKind == xpStartTag && p.PartAttributes.AttributeValue("xml:space") == "preserve")
      p.NormalizeWhitespace = false;
    if (p.PartKind == xpEndTag) p.NormalizeWhitespace = true;
    if (p.PartKind == xpText) texts.push_back(p.PartContent);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{" 1 ", "2"}));
}

TEST(XmlScanner, TextNamesTheElementScannedLast) {
  TXmlParser p;
  p.LoadFromText("<?xml version=\"1.0\"?>lead<outer><inner>x</inner>tail</outer>");
  std::vector<std::string> names;
  while (p.NextPart())
    if (p.PartKind == xpText) names.push_back(p.PartName);
  EXPECT_EQ(names, (std::vector<std::string>{"", "inner", "inner"}));
}

TEST(XmlScanner, DeclarationFields) {
  TXmlParser p;
  p.LoadFromText("\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>");
  ASSERT_TRUE(p.NextPart());
  EXPECT_EQ(p.PartKind, xpDeclaration);
  EXPECT_EQ(p.XmlVersion, "1.0");
  EXPECT_EQ(p.DocumentEncoding, "");
  EXPECT_EQ(p.CurrentEncoding, "UTF-8");
  EXPECT_FALSE(p.Standalone);

  p.LoadFromText("<?xml version='1.1' encoding='iso-8859-1' standalone='yes'?>");
  ASSERT_TRUE(p.NextPart());
  EXPECT_EQ(p.XmlVersion, "1.1");
  EXPECT_EQ(p.DocumentEncoding, "iso-8859-1");
  EXPECT_EQ(p.CurrentEncoding, "ISO-8859-1");
  EXPECT_TRUE(p.Standalone);
  EXPECT_EQ(*p.PartEnd, '>');
  EXPECT_FALSE(p.NextPart());
}

TEST(XmlScanner, ProcessingInstructionFields) {
  TXmlParser p;
  p.LoadFromText("<?php echo 1 ?><?style href=\"a.css\" type='text/css'?>");
  ASSERT_TRUE(p.NextPart());
  EXPECT_EQ(p.PartName, "php");
  EXPECT_EQ(p.PartContent, " echo 1 ");
  ASSERT_TRUE(p.NextPart());
  EXPECT_EQ(p.PartName, "style");
  EXPECT_EQ(p.PartAttributes.AttributeValue("href"), "a.css");
  EXPECT_EQ(p.PartAttributes.AttributeValue("type"), "text/css");
}

TEST(XmlScanner, TagKindsAndAttributes) {
  TXmlParser p;
  p.LoadFromText("<img src=\"a b.jpg\" alt='x'/><p class=\"c\"></p ><p/ >");
  ASSERT_TRUE(p.NextPart());
  EXPECT_EQ(p.PartKind, xpEmptyTag);
  EXPECT_EQ(p.PartName, "img");
  ASSERT_EQ(p.PartAttributes.Count(), 2);
  EXPECT_EQ(p.PartAttributes.NameAt(0), "alt");
  EXPECT_EQ(p.PartAttributes.ValueAt(1), "a b.jpg");
  EXPECT_EQ(p.PartAttributes.ValueAt(2), "");
  EXPECT_EQ(std::string(p.PartStart, p.PartEnd + 1), "<img src=\"a b.jpg\" alt='x'/>");
  ASSERT_TRUE(p.NextPart());
  EXPECT_EQ(p.PartKind, xpStartTag);
  EXPECT_EQ(p.PartAttributes.AttributeValue("class"), "c");
  ASSERT_TRUE(p.NextPart());
  EXPECT_EQ(p.PartKind, xpEndTag);
  EXPECT_EQ(p.PartName, "p");
  ASSERT_TRUE(p.NextPart());
  EXPECT_EQ(p.PartKind, xpEmptyTag);
  EXPECT_FALSE(p.NextPart());
  EXPECT_FALSE(p.NextPart());  // stays at the end until rewound
}

TEST(XmlScanner, AttributeValueExpansion) {
  TXmlParser p;
  p.LoadFromText(
      "<a t=\"1\t2\n3\r4\" r=\"&lt;&gt;&amp;&apos;&quot;\" c=\"&#x41;&#66;&#zz;\" "
      "lone=\"AT&T\" u=\"&nope;\" e=\"\xC3\xA4\xFF\"/>");
  ASSERT_TRUE(p.NextPart());
  const TAttrList& a = p.PartAttributes;
  EXPECT_EQ(a.AttributeValue("t"), "1 2 3 4");
  EXPECT_EQ(a.AttributeValue("r"), "<>&'\"");
  EXPECT_EQ(a.AttributeValue("c"), "AB¿");
  EXPECT_EQ(a.AttributeValue("lone"), "AT&T");
  EXPECT_EQ(a.AttributeValue("u"), "nope");
  EXPECT_EQ(a.AttributeValue("e"), "ä¿");
  for (const auto& attr : a) EXPECT_EQ(attr->ValueKind, avNormal);
}

struct AttrCase {
  const char* text;
  const char* expected;  // name=value pairs in list order
  size_t stop;
};

TEST(XmlScanner, ParseAttributes) {
  const AttrCase cases[] = {
      // After "c=", the unquoted 3, the name d and its "=" are skipped; "4" is c's.
      {"b=\"2\" a='1' c=3 d=\"4\"", "a=1,b=2,c=4", 21},
      {"x=\"1\" x=\"2\"", "x=2,x=1", 11},  // of equal names the later comes first
      {"x=\"a>b\" y='q\"r'", "x=a>b,y=q\"r", 15},
      {"x=\"abc", "x=abc", 6},
      {"a=\"1\" / >", "a=1", 6},
      {"a=\"1\"?>", "a=1", 5},
      {"a=\"1\">b=\"2\"", "a=1", 5},
      {"  ", "", 2},
      {"9a=\"1\"", "", 0},
      {"a b=\"1\"", "a=1", 7},  // a name without "=" takes the next quoted value
  };
  for (const auto& c : cases) {
    TAttrList list;
    const std::string text = c.text;
    EXPECT_EQ(list.ParseAttributes(text), c.stop) << c.text;
    std::string got;
    for (int i = 0; i < list.Count(); ++i) {
      if (i) got += ',';
      got += list.NameAt(i) + "=" + list.ValueAt(i);
    }
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

TEST(XmlScanner, NvpListOrderAndBisection) {
  TNvpList list;
  EXPECT_EQ(list.Find("a"), nullptr);
  for (const char* n : {"m", "c", "x", "c", "a", "\xC3\xA4"}) list.AddSorted(std::make_unique<TNvpNode>(n, "v"));
  std::string names;
  for (const auto& n : list) names += n->Name + " ";
  EXPECT_EQ(names, "a c c m x \xC3\xA4 ");  // byte order: non-ASCII after ASCII
  // The second "c" went before the first.
  TNvpList dup;
  dup.AddSorted(std::make_unique<TNvpNode>("c", "old"));
  dup.AddSorted(std::make_unique<TNvpNode>("c", "new"));
  EXPECT_EQ(dup.Items(0)->Value, "new");
  for (const char* n : {"a", "c", "m", "x", "\xC3\xA4"}) {
    ASSERT_NE(list.Find(n), nullptr) << n;
    EXPECT_EQ(list.Find(n)->Name, n);
  }
  for (const char* n : {"", "b", "d", "z", "0", "\xC3\xA5"}) EXPECT_EQ(list.Find(n), nullptr) << n;
  EXPECT_EQ(list.AttributeValue("m"), "v");
  EXPECT_EQ(list.AttributeValue("q"), "");
}

struct ConversionCase {
  const char* in;
  const char* out;
};

TEST(XmlScanner, AnsiToUtf8Text) {
  const ConversionCase cases[] = {
      {"plain", "plain"},
      {"\x80", "\xE2\x82\xAC"},
      {"\x81", "\xC2\x81"},
      {"\xE4", "\xC3\xA4"},
      {"\xC3\xA4", "\xC3\xA4"},                  // UTF-8 stays as it is
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // also beyond the BMP
      {"a\xE4\xC3\xA4", "a\xC3\xA4\xC3\xA4"},     // mixed: the stray byte is Windows-1252
  };
  for (const auto& c : cases) EXPECT_EQ(AnsiToUtf8Text(c.in), c.out) << c.in;
}

TEST(XmlScanner, Utf8ToAnsiText) {
  const ConversionCase cases[] = {
      {"\xC3\xA4", "\xC3\xA4"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},
      {"\xF0\x9F\x98\x80" "ab", "\xF0\x9F\x98\x80" "ab"},
      {"\xC3", "¿"},
      {"\xE2\x82" "a", "¿a"},  // a truncated sequence is replaced once
      {"\xFF\x80", "¿¿"},
      {"\xC0\xAF", "¿¿"},          // overlong
      {"\xED\xA0\x80", "¿¿¿"},     // surrogate
      {"\xF4\x90\x80\x80", "¿¿¿¿"},  // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToAnsiText(c.in), c.out) << c.in;
  EXPECT_EQ(Utf8ToAnsiText("\xFF", '?'), "?");
  EXPECT_EQ(Utf8ToAnsiText("\xFF", 0x80), "\xE2\x82\xAC");  // DefaultChar is a Windows-1252 character
}

TEST(XmlScanner, DocumentEncodings) {
  const ConversionCase cases[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a n=\"\xC3\xA4\">\xC3\xA4</a>", "\xC3\xA4|\xC3\xA4"},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a n=\"\xE4\">\xE4\x80</a>", "\xC3\xA4|\xC3\xA4\xE2\x82\xAC"},
      {"<?xml version=\"1.0\" encoding=\"CP1252\"?><a n=\"\x9F\">x</a>", "\xC5\xB8|x"},
      // Every other 8-bit label: Latin-1 and ASCII as Windows-1252 (0x80 is the
      // euro sign, not a control character), others as what they are, unknown
      // names as Windows-1252.
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"\xE4\">\xE4\x80</a>", "\xC3\xA4|\xC3\xA4\xE2\x82\xAC"},
      {"<?xml version='1.0' encoding='latin1'?><a n='x'>\xFF</a>", "x|\xC3\xBF"},
      {"<?xml version='1.0' encoding='us-ascii'?><a n='\x93'>x</a>", "\xE2\x80\x9C|x"},
      {"<?xml version='1.0' encoding='ISO-8859-15'?><a n='\xA4'>\xBD</a>", "\xE2\x82\xAC|\xC5\x93"},
      {"<?xml version='1.0' encoding='x-no-such-set'?><a n='\xE4'>\x80</a>", "\xC3\xA4|\xE2\x82\xAC"},
      // UTF-8 under another spelling, and a wide label on ASCII bytes, stay UTF-8.
      {"<?xml version='1.0' encoding='utf8'?><a n='\xC3\xA4'>x</a>", "\xC3\xA4|x"},
      {"<?xml version='1.0' encoding='UTF-16'?><a n='\xC3\xA4'>x</a>", "\xC3\xA4|x"},
      // Without a declaration (or with a signature) the text is UTF-8.
      {"<a n=\"\xE4\">\xE4</a>", "¿|¿"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?><a n=\"\xE4\">\xC3\xA4</a>", "¿|\xC3\xA4"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a n=\"\xF0\x9F\x98\x80\">\xE2\x82</a>", "\xF0\x9F\x98\x80|¿"},
      // Blank lines and comments before the declaration do not hide it; a
      // comment left open does.
      {"\r\n\n <?xml version='1.0' encoding='windows-1252'?><a n='\xE4'>x</a>", "\xC3\xA4|x"},
      {"<!-- \xE4 --> \n<!----><?xml version='1.0' encoding='windows-1252'?><a n='\xE4'>x</a>", "\xC3\xA4|x"},
      {"<!-- <?xml version='1.0' encoding='windows-1252'?><a n='\xE4'>x</a>", ""},
      {"<b/><?xml version='1.0' encoding='windows-1252'?><a n='\xE4'>x</a>", "¿|x"},
  };
  for (const auto& c : cases) {
    TXmlParser p;
    p.LoadFromText(c.in);
    std::string got;
    while (p.NextPart()) {
      if (p.PartKind == xpStartTag) got += p.PartAttributes.AttributeValue("n") + "|";
      if (p.PartKind == xpText) got += p.PartContent;
    }
    EXPECT_EQ(got, c.out) << c.in;
  }
  // Names are converted with the rest of the text.
  TXmlParser p;
  p.LoadFromText("<?xml version=\"1.0\" encoding=\"windows-1252\"?><\xE4 \xF6=\"1\"/>");
  ASSERT_TRUE(p.NextPart());
  ASSERT_TRUE(p.NextPart());
  EXPECT_EQ(p.PartName, "\xC3\xA4");
  EXPECT_EQ(p.PartAttributes.AttributeValue("\xC3\xB6"), "1");
  EXPECT_EQ(p.CurrentEncoding, "WINDOWS-1252");
}

TEST(XmlScanner, EveryHandedOutTextIsUtf8) {
  TXmlParser p;
  // Also the error part, which quotes the refused subset's identifier.
  p.LoadFromText(
      "<!DOCTYPE r SYSTEM \"\xFF.dtd\"><\xFF\xFE a\xC0=\"\xE0\x80\"><?p\xF5 \xFF?>\xC2<![CDATA[\xED\xA0\x80]]></\xFF>");
  while (p.NextPart()) {
    EXPECT_TRUE(IsValidUtf8(p.PartName)) << Describe(p);
    EXPECT_TRUE(IsValidUtf8(p.PartContent)) << Describe(p);
    for (const auto& a : p.PartAttributes) {
      EXPECT_TRUE(IsValidUtf8(a->Name));
      EXPECT_TRUE(IsValidUtf8(a->Value));
    }
  }
}

TEST(XmlScanner, RewindGivesTheSamePartsAgain) {
  TXmlParser p;
  p.LoadFromText("<?xml version=\"1.0\"?><!-- c --><r a=\"1\">x<![CDATA[y]]><e/></r>");
  const std::string first = Walk(p);
  EXPECT_FALSE(p.NextPart());
  p.RewindScan();
  EXPECT_EQ(p.PartKind, xpNone);
  EXPECT_EQ(p.PartStart, nullptr);
  EXPECT_EQ(Walk(p), first);
}

TEST(XmlScanner, ResetAndLoadStartAtTheBeginning) {
  TXmlParser p;
  p.LoadFromText("<first><x/></first>");
  ASSERT_TRUE(p.NextPart());
  ASSERT_TRUE(p.NextPart());
  // Loading another document without a rewind must not read on from a
  // position in the freed text.
  p.LoadFromText("<second/>");
  EXPECT_EQ(p.PartStart, nullptr);
  EXPECT_EQ(Walk(p), "<second/>");
  p.Reset();
  EXPECT_EQ(p.Buffer(), nullptr);
  EXPECT_EQ(p.BufferSize(), 0);
  EXPECT_STREQ(p.DocumentText(), "");
  EXPECT_FALSE(p.NextPart());
}

TEST(XmlScanner, LoadDocumentFromFiles) {
  TempDir dir;
  ASSERT_FALSE(dir.Path().empty());
  TXmlParser p;

  const std::string doc = dir.Write("g.gdf", std::string("<?xml version=\"1.0\"?><a>x") + '\0' + "<b/></a>");
  ASSERT_TRUE(p.LoadDocument(doc));
  EXPECT_EQ(p.SourceName, doc);
  EXPECT_EQ(p.BufferSize(), 26);  // a NUL byte ends the document
  EXPECT_EQ(std::string(p.DocumentText(), 5), "<?xml");
  EXPECT_EQ(Walk(p), "?xml <a> T(x)");

  const std::string empty = dir.Write("empty.xml", "");
  ASSERT_TRUE(p.LoadDocument(empty));
  EXPECT_EQ(p.BufferSize(), 1);
  EXPECT_FALSE(p.NextPart());

  // Failures leave nothing loaded; a FIFO is refused without blocking.
  const std::string fifo = dir.Path() + "/pipe.xml";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& bad : {dir.Path() + "/missing.xml", dir.Path(), fifo, std::string("/dev/zero")}) {
    EXPECT_FALSE(p.LoadDocument(bad)) << bad;
    EXPECT_EQ(p.Buffer(), nullptr);
    EXPECT_STREQ(p.DocumentText(), "");
    EXPECT_EQ(p.SourceName, "");
  }
}

// A document with every kind of construct, cut at every length, must scan
// to an end: no part sequence may go on for ever or read past the text.
TEST(XmlScanner, EveryTruncationEnds) {
  const std::string doc =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE quillory [\n"
      "  <!ELEMENT quillory (head, data)>\n"
      "  <!ATTLIST image index CDATA #REQUIRED kind (a|b) \"a\" fixed CDATA #FIXED 'f'>\n"
      "  <!ENTITY % pe \"<!ENTITY fromPe 'P'>\"> %pe;\n"
      "  <!ENTITY co \"Company &#228; <b>bold</b>\">\n"
      "  <!NOTATION gif SYSTEM \"image/gif\">\n"
      "  <?dtd-pi x?><!-- dtd comment -->\n"
      "]>\n"
      "<quillory><head><gallery-name>N &co; &fromPe; &amp; &#x20AC;</gallery-name>\n"
      "<gallery-description xml:space=\"preserve\">  d  </gallery-description></head>\n"
      "<data><image index=\"0\" ><filename xml:space=\"preserve\">a.jpg</filename>\n"
      "<img-size type=\"specify\" maxwidth=\"10\" maxheight=\"20\" /></image></data>\n"
      "<binary><mini-thumbnail index=\"0\" >Qk0=</mini-thumbnail></binary>\n"
      "<![CDATA[c]]><?pi a=\"1\"?><!-- end --></quillory>";
  for (size_t n = 0; n <= doc.size(); ++n) {
    for (bool normalize : {true, false}) {
      TXmlParser p;
      p.LoadFromText(std::string_view(doc.data(), n));
      p.NormalizeWhitespace = normalize;
      int parts = 0;
      while (p.NextPart()) {
        ASSERT_LT(++parts, 1000) << "length " << n;
        EXPECT_TRUE(IsValidUtf8(p.PartContent));
      }
      EXPECT_FALSE(p.NextPart());
    }
  }
}

// The places a pass read by a guess, "line:column message", joined by " | ".
std::string RecoveriesOf(TXmlParser& p) {
  std::string out;
  for (const TXmlRecovery& r : p.Recoveries) {
    if (!out.empty()) out += " | ";
    out += std::to_string(r.Line) + ":" + std::to_string(r.Column) + " " + r.Message;
    if (!r.Entity.empty()) out += " (" + r.Entity + ")";
  }
  return out;
}

// Every guess is recorded once, at the first character of what it is about
// (a tag for its attribute values), with columns in characters; a
// well-formed document records none.
TEST(XmlScanner, RecoveriesCarryLineAndColumn) {
  const PartsCase cases[] = {
      {"<?xml version=\"1.0\"?>\r\n<a x=\"&amp;&#65;\">&lt;&#x42;<![CDATA[&<]]><!-- & < --><?pi & ?></a>\r\n", ""},
      {"<a>\n  Tom & Jerry</a>", "2:7 \"&\" that starts no reference, kept as it stands"},
      {"<a>\xC3\xA4 < b</a>", "1:6 \"<\" that starts no markup, kept as it stands"},
      {"<r>\n <a t=\"R&D\" u=\"&q;\"/></r>",
       "2:2 \"&\" that starts no reference, kept as it stands | 2:2 reference to the undeclared entity &q; read as its name"},
      {"<a>&nope;&#zz;&#0;</a>",
       "1:4 reference to the undeclared entity &nope; read as its name | 1:10 character reference &#zz; stands for no "
       "character | 1:15 character reference &#0; stands for no character"},
      {"<a>x<!-- open", "1:5 the text ends inside a comment"},
      {"<a>x<![CDATA[open", "1:5 the text ends inside a CDATA section"},
      {"<?pi open", "1:1 the text ends inside a processing instruction"},
      {"<?xml version=\"1.0\"", "1:1 the text ends inside the XML declaration"},
      {"<a>\n<b\n  c=\"1\"", "2:1 the text ends inside the tag <b>"},
      {"<a c=\"1>\n</a>", "1:1 the text ends inside the tag <a>"},
      {"\xEF\xBB\xBF<a>&</a>", "1:4 \"&\" that starts no reference, kept as it stands"},  // the signature is no column
      // Attributes as XML does not allow them: each fault at the attribute
      // it is about (a name given again at its later place).
      {"<a note=\"1\"\n   note=\"2\" x='3' x='4'/>",
       "2:4 the attribute note is given twice in the tag <a> | 2:19 the attribute x is given twice in the tag <a>"},
      {"<a x=1 y=\"2\"/>", "1:6 the value of the attribute x in the tag <a> is not in quotes"},
      {"<a x y=\"2\"><b z></b></a>",
       "1:4 the attribute x in the tag <a> has no value | 1:15 the attribute z in the tag <b> has no value"},
      {"<a x=\"1<2\">\xC3\xA4</a>",
       "1:8 \"<\" in the value of the attribute x in the tag <a>, kept as it stands"},
      {"<a x=\"a>b\" y='q\"r'></a >", ""},
      // The DOCTYPE once, before the root, and closed.
      {"<!DOCTYPE a>\n<!DOCTYPE a [<!ENTITY e \"x\">]>\n<a/>", "2:1 a second DOCTYPE declaration"},
      {"<!DOCTYPE a [\n  <!ENTITY e \"x\">\n<a>&e;</a>",
       "1:1 the DOCTYPE declaration is not closed; it ends before the tag <a>"},
      {"<!DOCTYPE a SYSTEM \"a.dtd\"\n<a/>", "1:1 the DOCTYPE declaration is not closed; it ends before the tag <a>"},
      {"<!DOCTYPE a [\n  <!ENTITY e \"x\">", "1:1 the text ends inside the DOCTYPE declaration"},
      // A place in an entity's text is the place of its reference.
      {"<!DOCTYPE a [<!ENTITY e \"<b>&#38;</b>\"><!ENTITY f \"x &e;\">]>\n<a>\n  &e; &f;</a>",
       "3:3 \"&\" that starts no reference, kept as it stands (&e;) | 3:7 \"&\" that starts no reference, kept as it "
       "stands (&f;)"},
  };
  for (const auto& c : cases) {
    TXmlParser p;
    p.LoadFromText(c.doc);
    Walk(p);
    EXPECT_EQ(RecoveriesOf(p), c.parts) << c.doc;
    EXPECT_EQ(p.RecoveryCount, static_cast<int64_t>(p.Recoveries.size())) << c.doc;
    // A second pass records the same places, not twice as many.
    const std::string first = RecoveriesOf(p);
    p.RewindScan();
    Walk(p);
    EXPECT_EQ(RecoveriesOf(p), first) << c.doc;
  }
}

TEST(XmlScanner, RecoveriesAreCountedPastTheDetailedOnes) {
  TXmlParser p;
  p.LoadFromText("<a>" + std::string(kMaxRecoveries + 5, '&') + "</a>");
  Walk(p);
  EXPECT_EQ(p.Recoveries.size(), static_cast<size_t>(kMaxRecoveries));
  EXPECT_EQ(p.RecoveryCount, kMaxRecoveries + 5);
  EXPECT_EQ(p.Recoveries.back().Column, 3 + kMaxRecoveries);
}

}  // namespace

// A place is told by line and column whatever was asked before: a place
// behind the last one (a tag's start after its end) as well as one after
// it, with a signature and multi-byte characters in the lines.
TEST(XmlScanner, PlacesAskedInAnyOrderGiveTheirLineAndColumn) {
  TXmlParser p;
  p.LoadFromText("\xEF\xBB\xBF<a>\n  <b>gr\xC3\xBC\xC3\x9F</b>\n\n<c x=\"1\"/>\n</a>");
  const char* text = p.Buffer();
  const size_t length = std::char_traits<char>::length(text);
  // Each place by a walk from the start, as a reader counts.
  std::vector<std::pair<int32_t, int32_t>> expected;
  int32_t line = 1, column = 1;
  for (size_t i = 0; i <= length; ++i) {
    expected.emplace_back(line, column);
    if (i < 3) continue;  // the signature is no character
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  const size_t order[] = {20, 5, 5, 30, 3, 29, 12, 13, 40, 38, 3, 17, 16, 41};
  for (const size_t at : order) {
    if (at > length) continue;
    SCOPED_TRACE(at);
    int32_t l = 0, c = 0;
    ASSERT_TRUE(p.LineAndColumn(text + at, l, c));
    EXPECT_EQ(l, expected[at].first);
    EXPECT_EQ(c, expected[at].second);
  }
}

// Places on one long line (XML written by other tools often has no line
// breaks), asked as a reader asks them: a part's end, then its start again.
// The work of finding them stays in proportion to the text, and each is
// what a walk from the start gives.
TEST(XmlScanner, PlacesOnOneLongLineCostInProportionToTheText) {
  for (const int elements : {2000, 8000}) {
    SCOPED_TRACE(elements);
    std::string doc = "<a>";
    for (int i = 0; i < elements; ++i) doc += "<b x=\"1\">gr\xC3\xBC\xC3\x9F</b>";
    doc += "</a>";
    TXmlParser p;
    p.LoadFromText(doc);
    const uint64_t before = XmlPlaceSteps();
    int32_t column = 1;  // of the part's start, counted here
    const char* counted = p.Buffer();
    int parts = 0;
    while (p.NextPart()) {
      for (; counted < p.PartStart; ++counted)
        if ((static_cast<unsigned char>(*counted) & 0xC0) != 0x80) ++column;
      int32_t l = 0, c = 0;
      ASSERT_TRUE(p.LineAndColumn(p.PartEnd, l, c));
      ASSERT_TRUE(p.LineAndColumn(p.PartStart, l, c));
      ASSERT_EQ(l, 1);
      ASSERT_EQ(c, column);
      ++parts;
    }
    EXPECT_EQ(parts, 3 * elements + 2);
    EXPECT_LE(XmlPlaceSteps() - before, 4 * doc.size());
  }
}

// Lines longer and shorter than the steps places are counted in, asked in
// a scrambled order: each place is what a walk from the start gives.
TEST(XmlScanner, PlacesOnLongAndShortLinesInAnyOrder) {
  std::string doc = "\xEF\xBB\xBF<a>";
  for (int i = 0; i < 60; ++i) {
    doc += std::string(static_cast<size_t>(i * 97 % 3000), 'x');
    doc += i % 3 == 0 ? "\xC3\xBC\n" : "\n";
  }
  doc += "</a>";
  TXmlParser p;
  p.LoadFromText(doc);
  const char* text = p.Buffer();
  const size_t length = doc.size();
  std::vector<std::pair<int32_t, int32_t>> expected;
  int32_t line = 1, column = 1;
  for (size_t i = 0; i <= length; ++i) {
    expected.emplace_back(line, column);
    if (i < 3 || i == length) continue;
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  uint32_t seed = 12345;
  for (int k = 0; k < 3000; ++k) {
    seed = seed * 1103515245u + 12345u;
    // Near the last place (as a reader asks) or anywhere.
    const size_t at = (seed >> 8) % (length + 1);
    for (size_t place : {at, at > 40 ? at - 40 : 0, std::min(length, at + 3)}) {
      if (place < 3) place = 0;  // not inside the signature
      int32_t l = 0, c = 0;
      ASSERT_TRUE(p.LineAndColumn(text + place, l, c));
      ASSERT_EQ(std::make_pair(l, c), expected[place]) << place;
    }
  }
}

}  // namespace xml_scanner_test
