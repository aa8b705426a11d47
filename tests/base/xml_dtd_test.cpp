#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/xml_scanner.h"
#include "tests/base/xml_test_util.h"
#include "tests/support/memory_cap.h"

namespace xml_dtd_test {

using xml_test::Describe;
using xml_test::TempDir;
using xml_test::Walk;
using xml_test::WalkText;

namespace {

// Records what the DTD reader reports.
class RecordingParser : public TXmlParser {
 public:
  std::vector<std::string> items;
  void DtdItemScanned(const DtdItem& Item) override {
    static const char* const kinds[] = {"element", "attlist", "entity", "notation", "pi", "comment", "error"};
    std::string s = kinds[Item.Kind];
    if (Item.ElemDef) s += ":" + Item.ElemDef->Name;
    if (Item.EntityDef) s += ":" + Item.EntityDef->Name;
    if (Item.NotationDef) s += ":" + Item.NotationDef->Name;
    if (Item.Kind == dkProcessingInstruction) s += ":" + Item.Target;
    if (Item.Kind == dkError) s += ":" + std::string(1, *Item.ErrorPos);
    // Both ends must be readable during the call. A declaration may start in
    // a parameter entity's text and end in the document, so the two need not
    // lie in one buffer and cannot be compared.
    if (Item.Start && Item.Final) {
      volatile char first = *Item.Start, last = *Item.Final;
      (void)first;
      (void)last;
    }
    if (Item.Start) s += Item.Start[0] == '<' || Item.Kind == dkError ? "" : "?";
    items.push_back(s);
  }
};

// Text parts and error messages of a document.
std::string Texts(TXmlParser& p, std::vector<std::string>* errors = nullptr) {
  std::string out;
  while (p.NextPart()) {
    if (p.PartKind == xpText) out += (out.empty() ? "" : "|") + p.PartContent;
    if (p.PartKind == xpError && errors) errors->push_back(p.PartContent);
  }
  return out;
}

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(XmlDtd, InternalEntityInText) {
  TXmlParser p;
  p.LoadFromText("<!DOCTYPE r [<!ENTITY c \"Company\">]><r>By &c;, &c;.</r>");
  EXPECT_EQ(Walk(p), "!DOCTYPE <r> T(By Company, Company.) </r>");
  EXPECT_EQ(p.RootName, "r");
  ASSERT_NE(p.DoctypeEnd, nullptr);
  EXPECT_EQ(*p.DoctypeEnd, '>');
}

TEST(XmlDtd, MarkupInsideEntityTextIsScanned) {
  EXPECT_EQ(WalkText("<!DOCTYPE r [<!ENTITY b \"x<b>y</b>z\">]><r>[&b;]</r>"),
            "!DOCTYPE <r> T([x) <b> T(y) </b> T(z]) </r>");
  // An entity whose text starts with markup.
  EXPECT_EQ(WalkText("<!DOCTYPE r [<!ENTITY e \"<e/>\">]><r>a&e;b</r>"), "!DOCTYPE <r> T(a) <e/> T(b) </r>");
}

// Positions of the current part stay readable after the entity text they
// point into has ended.
TEST(XmlDtd, PositionsIntoEndedEntityTexts) {
  TXmlParser p;
  p.LoadFromText("<!DOCTYPE r [<!ENTITY e \"<b/>tail\">]><r>&e;more<c/></r>");
  std::string seen;
  while (p.NextPart()) {
    if (p.PartKind == xpText) {
      EXPECT_EQ(p.PartContent, "tailmore");
      EXPECT_EQ(*p.PartStart, 't');
      EXPECT_EQ(*p.PartEnd, 'e');
    }
    seen += Describe(p) + " ";
  }
  EXPECT_EQ(seen, "!DOCTYPE <r> <b/> T(tailmore) <c/> </r> ");

  // A declaration that starts in a parameter entity's text and ends after it.
  RecordingParser d;
  d.LoadFromText("<!DOCTYPE r [<!ENTITY % a \"<!ATTLIST r x CDATA\">%a; 'v'>]><r/>");
  ASSERT_TRUE(d.NextPart());
  EXPECT_EQ(d.items, (std::vector<std::string>{"entity:a", "attlist:r"}));
  ASSERT_TRUE(d.NextPart());
  EXPECT_EQ(d.PartAttributes.AttributeValue("x"), "v");
}

TEST(XmlDtd, AttributeDefaultsAndTypes) {
  TXmlParser p;
  p.LoadFromText(
      "<!DOCTYPE r [<!ATTLIST r a CDATA \"d&#228;\" f CDATA #FIXED \"x\" t NMTOKENS #IMPLIED "
      "e (one|two) 'one' n NOTATION (gif) #REQUIRED>]><r f=\"y\" t=\"  p   q \" n=\" g \"/><r a=\"own\"/>");
  ASSERT_TRUE(p.NextPart());
  ASSERT_TRUE(p.NextPart());
  ASSERT_EQ(p.PartKind, xpEmptyTag);
  const TAttrList& a = p.PartAttributes;
  ASSERT_EQ(a.Count(), 5);
  const TAttr* at = a.Find("a");
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->Value, "d\xC3\xA4");
  EXPECT_EQ(at->ValueKind, avDefault);
  EXPECT_EQ(at->AttrType, atCData);
  EXPECT_EQ(a.Find("f")->Value, "x");
  EXPECT_EQ(a.Find("f")->ValueKind, avFixed);
  EXPECT_EQ(a.Find("t")->Value, "p q");  // declared non-CDATA: blanks collapsed
  EXPECT_EQ(a.Find("t")->ValueKind, avImplied);
  EXPECT_EQ(a.Find("t")->AttrType, atNmTokens);
  EXPECT_EQ(a.Find("e")->Value, "one");
  EXPECT_EQ(a.Find("e")->AttrType, atEnumeration);
  EXPECT_EQ(a.Find("n")->Value, "g");
  EXPECT_EQ(a.Find("n")->AttrType, atNotation);
  ASSERT_TRUE(p.NextPart());
  EXPECT_EQ(p.PartAttributes.AttributeValue("a"), "own");
  EXPECT_EQ(p.PartAttributes.Find("a")->ValueKind, avNormal);

  const TElemDef* r = p.ElementDefs.Find("r");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ElemType, ekAny);
  EXPECT_EQ(r->Find("e")->TypeDef, "(one|two");
  EXPECT_EQ(r->Find("n")->Notations, "gif");
  EXPECT_EQ(r->Find("n")->DefaultType, adRequired);
  EXPECT_EQ(r->Find("f")->DefaultType, adFixed);
}

TEST(XmlDtd, LaterDeclarationsWin) {
  TXmlParser p;
  p.LoadFromText(
      "<!DOCTYPE r [<!ENTITY e \"first\"><!ENTITY e \"second\">"
      "<!ELEMENT r (a)><!ATTLIST r x CDATA \"1\"><!ELEMENT r EMPTY>"
      "<!NOTATION n SYSTEM \"a\"><!NOTATION n PUBLIC \"p\" \"b\">]><r>&e;</r>");
  EXPECT_EQ(Texts(p), "second");
  const TElemDef* r = p.ElementDefs.Find("r");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ElemType, ekEmpty);
  EXPECT_EQ(r->Count(), 0);  // the attributes of the first declaration went with it
  EXPECT_EQ(p.NotationDefs.Count(), 2);
  EXPECT_EQ(p.NotationDefs.Items(0)->Value, "b");  // the later one goes first
  EXPECT_EQ(p.NotationDefs.Items(0)->PublicId, "p");
}

TEST(XmlDtd, ElementContentKinds) {
  TXmlParser p;
  p.LoadFromText(
      "<!DOCTYPE r [<!ENTITY % kids \"b | c\"><!ELEMENT a EMPTY><!ELEMENT b ANY>"
      "<!ELEMENT c ( #PCDATA | b )*><!ELEMENT d (%kids;)+><!ELEMENT e whatever>]>");
  Walk(p);
  EXPECT_EQ(p.ElementDefs.Find("a")->ElemType, ekEmpty);
  EXPECT_EQ(p.ElementDefs.Find("b")->ElemType, ekAny);
  EXPECT_EQ(p.ElementDefs.Find("c")->ElemType, ekMixed);
  EXPECT_EQ(p.ElementDefs.Find("c")->Definition, "(#PCDATA|b)*");
  EXPECT_EQ(p.ElementDefs.Find("d")->ElemType, ekChildren);
  EXPECT_EQ(p.ElementDefs.Find("d")->Definition, "(b | c)+");
  EXPECT_EQ(p.ElementDefs.Find("e")->ElemType, ekAny);
}

TEST(XmlDtd, EntityDeclarationForms) {
  TXmlParser p;
  p.AllowExternalEntities = false;
  p.LoadFromText(
      "<!DOCTYPE r [<!ENTITY % pe 'P'><!ENTITY g \"a%pe;b&#65;&amp;\"><!ENTITY % pe2 \"x%pe;\">"
      "<!ENTITY ext SYSTEM \"e.xml\"><!ENTITY pub PUBLIC \"-//X//EN\" 'p.xml'>"
      "<!ENTITY img SYSTEM \"i.gif\" NDATA gif>]>");
  Walk(p);
  EXPECT_EQ(p.GeneralEntities.AttributeValue("g"), "aPbA&amp;");  // char references only
  EXPECT_EQ(p.ParameterEntities.AttributeValue("pe2"), "x%pe;");  // kept for later use
  EXPECT_EQ(p.GeneralEntities.Find("ext")->SystemId, "e.xml");
  EXPECT_TRUE(p.GeneralEntities.Find("ext")->IsExternal());
  EXPECT_EQ(p.GeneralEntities.Find("pub")->PublicId, "-//X//EN");
  EXPECT_EQ(p.GeneralEntities.Find("pub")->SystemId, "p.xml");
  EXPECT_EQ(p.GeneralEntities.Find("img")->NotationName, "gif");
}

TEST(XmlDtd, ParameterEntitiesInTheInternalSubset) {
  TXmlParser p;
  p.LoadFromText(
      "<!DOCTYPE r [ % <!ENTITY % decl \"<!ENTITY g 'from pe'>\"> %decl; %undeclared; "
      "<!ENTITY after 'ok'>]><r>&g; &after;</r>");
  EXPECT_EQ(Texts(p), "from pe ok");
}

TEST(XmlDtd, DtdItemsAreReported) {
  RecordingParser p;
  p.LoadFromText(
      "<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA #IMPLIED><!ENTITY e 'v'>"
      "<!NOTATION n SYSTEM 'x'><?target data?><!-- c --><1bogus]x><r/>");
  EXPECT_EQ(Walk(p), "!DOCTYPE <r/>");
  EXPECT_EQ(p.items, (std::vector<std::string>{"element:r", "attlist:r", "entity:e", "notation:n", "pi:target",
                                               "comment", "error:<", "error:x"}));
  // A later pass steps over the DTD without reading it again.
  p.RewindScan();
  EXPECT_EQ(Walk(p), "!DOCTYPE <r/>");
  EXPECT_EQ(p.items.size(), 8u);
}

TEST(XmlDtd, DoctypeAtTheEndOfTheDocument) {
  TXmlParser p;
  p.LoadFromText("<!DOCTYPE r [<!ENTITY a 'b'>");
  ASSERT_TRUE(p.NextPart());
  EXPECT_EQ(p.PartKind, xpDoctype);
  EXPECT_EQ(*p.PartEnd, '>');
  EXPECT_EQ(p.PartEnd[1], '\0');
  EXPECT_FALSE(p.NextPart());
  EXPECT_EQ(p.GeneralEntities.AttributeValue("a"), "b");
}

TEST(XmlDtd, DoctypeEndingInsideAParameterEntity) {
  RecordingParser p;
  p.LoadFromText("<!DOCTYPE r [<!ENTITY % c \"]><lost/>\">%c;<r>x</r>");
  EXPECT_EQ(Walk(p), "!DOCTYPE <r> T(x) </r>");
  ASSERT_FALSE(p.items.empty());
  EXPECT_EQ(p.items.back(), "error:>");
}

// A DOCTYPE met inside an entity's text must not send the scan back to the
// document's own DTD (which would loop for ever) and must not pull the
// entity's text away while it is read.
TEST(XmlDtd, DoctypeInsideEntityText) {
  EXPECT_EQ(WalkText("<!DOCTYPE r [<!ENTITY e \"<!DOCTYPE x [<!ENTITY f 'y'>]>z\">]><r>&e;&f;</r>"),
            "!DOCTYPE <r> !DOCTYPE T(zy) </r>");
  EXPECT_EQ(WalkText("<!DOCTYPE r [<!ENTITY e \"<!DOCTYPE x [<!ENTITY e 'gone'>]>z\">]><r>&e;|&e;</r>"),
            "!DOCTYPE <r> !DOCTYPE T(z|gone) </r>");
}

// A second DOCTYPE in the document is read as a declaration of its own, in
// every pass; it must not send the scan back to the end of the first one.
TEST(XmlDtd, SecondDoctypeInTheDocument) {
  TXmlParser p;
  p.LoadFromText("<!DOCTYPE a [<!ENTITY x '1'>]><!DOCTYPE b [<!ENTITY y '2'>]><r>&x;&y;</r>");
  EXPECT_EQ(Walk(p), "!DOCTYPE !DOCTYPE <r> T(12) </r>");
  EXPECT_EQ(p.RootName, "b");
  p.RewindScan();
  EXPECT_EQ(Walk(p), "!DOCTYPE !DOCTYPE <r> T(12) </r>");
}

TEST(XmlDtd, RedeclaringAnEntityWhileItsTextIsRead) {
  EXPECT_EQ(WalkText("<!DOCTYPE r [<!ENTITY % p \"<!ENTITY % p 'gone'><!ENTITY q 'ok'>\"> %p; %p; ]><r>&q;</r>"),
            "!DOCTYPE <r> T(ok) </r>");
}

struct BoundCase {
  const char* name;
  std::string doc;
  const char* texts;        // text parts after the fault, joined by "|"
  const char* errorPart;    // expected in the first error message
};

std::string BillionLaughs(const char* use) {
  std::string d = "<!DOCTYPE r [<!ENTITY l0 \"lol\">";
  for (int i = 1; i <= 10; ++i) {
    d += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) d += "&l" + std::to_string(i - 1) + ";";
    d += "\">";
  }
  return d + "]><r>" + use + "<after>tail</after></r>";
}

std::string DeepChain(int n) {
  std::string d = "<!DOCTYPE r [";
  for (int i = 0; i < n; ++i) d += "<!ENTITY e" + std::to_string(i) + " \"&e" + std::to_string(i + 1) + ";\">";
  return d + "<!ENTITY e" + std::to_string(n) + " \"end\">]><r>[&e0;]<after>tail</after></r>";
}

// Entity expansion stops at the limits with an error part, and the scan
// goes on with the rest of the document. Under a memory cap: without its
// budget, "billion laughs" would grow to tens of gigabytes.
TEST(XmlDtd, EntityExpansionIsBounded) {
  // Eight times what the budget lets through.
  test_support::ScopedMemoryCap cap(8 * kMaxEntityExpansion);
  const BoundCase cases[] = {
      {"self in text", "<!DOCTYPE r [<!ENTITY a \"x&a;y\">]><r>[&a;]<after>tail</after></r>", "[xy]|tail",
       "recursive entity reference: &a;"},
      {"mutual", "<!DOCTYPE r [<!ENTITY a \"A&b;\"><!ENTITY b \"B&a;\">]><r>&a;<after>tail</after></r>", "AB|tail",
       "recursive entity reference: &a;"},
      {"self in attribute", "<!DOCTYPE r [<!ENTITY a \"x&a;\">]><r v=\"&a;\"><after>tail</after></r>", "tail",
       "recursive entity reference: &a;"},
      {"self through markup", "<!DOCTYPE r [<!ENTITY a \"<i v='&a;'>&a;</i>\">]><r>&a;<after>tail</after></r>",
       "tail", "recursive entity reference: &a;"},
      {"parameter self", "<!DOCTYPE r [<!ENTITY % p \"%p;\"> %p; <!ENTITY ok 'ok'>]><r>&ok;<after>tail</after></r>",
       "ok|tail", "recursive entity reference: %p;"},
      {"parameter in value", "<!DOCTYPE r [<!ENTITY % p \"x%p;\"><!ENTITY g \"%p;\">]><r>&g;<after>tail</after></r>",
       "x|tail", "recursive entity reference: %p;"},
      {"deep chain", DeepChain(40), "[]|tail", "nested more than 32 deep"},
      {"billion laughs in text", BillionLaughs("&l10;"), nullptr, "entity expansion limit"},
      {"billion laughs in attribute", BillionLaughs("<x v='&l10;'/>"), "tail", "entity expansion limit"},
  };
  for (const auto& c : cases) {
    TXmlParser p;
    p.LoadFromText(c.doc);
    std::vector<std::string> errors;
    const std::string texts = Texts(p, &errors);
    ASSERT_FALSE(errors.empty()) << c.name;
    EXPECT_TRUE(Contains(errors[0], c.errorPart)) << c.name << ": " << errors[0];
    if (c.texts) {
      EXPECT_EQ(texts, c.texts) << c.name;
    } else {
      EXPECT_LE(texts.size(), kMaxEntityExpansion) << c.name;
      EXPECT_TRUE(texts.size() > 5 && texts.compare(texts.size() - 5, 5, "|tail") == 0) << c.name;
    }
  }
}

TEST(XmlDtd, ErrorPartKeepsTheElementName) {
  TXmlParser p;
  p.LoadFromText("<!DOCTYPE r [<!ENTITY a \"&a;\">]><r><c>x&a;y</c></r>");
  std::vector<std::string> seen;
  while (p.NextPart()) seen.push_back(Describe(p) + "@" + p.PartName);
  EXPECT_EQ(seen, (std::vector<std::string>{"!DOCTYPE@", "<r>@r", "<c>@c", "T(xy)@c", "ERR@c", "</c>@c", "</r>@r"}));
}

TEST(XmlDtd, ExpansionBudgetCanBeLowered) {
  TXmlParser p;
  p.MaxEntityExpansion = 22;
  p.LoadFromText("<!DOCTYPE r [<!ENTITY e \"0123456789\">]><r>&e;&e;&e;</r>");
  std::vector<std::string> errors;
  EXPECT_EQ(Texts(p, &errors), "01234567890123456789");  // each use costs its length plus one
  ASSERT_EQ(errors.size(), 1u);
  // The budget belongs to one pass.
  p.RewindScan();
  EXPECT_EQ(Texts(p), "01234567890123456789");
}

TEST(XmlDtd, AttributeDefaultsAreBounded) {
  // Many declared defaults times many tags would otherwise make the scanner
  // add attributes without end.
  test_support::ScopedMemoryCap cap;
  std::string d = "<!DOCTYPE r [<!ATTLIST t";
  for (int i = 0; i < 2000; ++i) d += " a" + std::to_string(i) + " CDATA 'vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv'";
  d += ">]><r>";
  for (int i = 0; i < 500; ++i) d += "<t/>";
  d += "<after>tail</after></r>";
  TXmlParser p;
  p.LoadFromText(d);
  std::vector<std::string> errors;
  int tags = 0;
  uint64_t attrs = 0;
  while (p.NextPart()) {
    if (p.PartKind == xpEmptyTag) {
      ++tags;
      attrs += static_cast<uint64_t>(p.PartAttributes.Count());
    }
    if (p.PartKind == xpError) errors.push_back(p.PartContent);
    if (p.PartKind == xpText) {
      EXPECT_EQ(p.PartContent, "tail");
    }
  }
  EXPECT_EQ(tags, 500);
  EXPECT_LT(attrs, 500u * 2000u);
  EXPECT_GT(attrs, 2000u);
  ASSERT_FALSE(errors.empty());
  EXPECT_TRUE(Contains(errors[0], "attribute defaults of <t>"));
}

TEST(XmlDtd, TooManyDeclarations) {
  std::string d = "<!DOCTYPE r [";
  for (int i = 0; i < kMaxDtdDeclarations + 10; ++i) d += "<!ENTITY e" + std::to_string(i) + " 'v'>";
  d += "]><r>&e0;</r>";
  TXmlParser p;
  p.LoadFromText(d);
  std::vector<std::string> errors;
  EXPECT_EQ(Texts(p, &errors), "v");
  EXPECT_EQ(p.GeneralEntities.Count(), kMaxDtdDeclarations);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(Contains(errors[0], "DTD declarations"));
}

// ---- External entities ------------------------------------------------------------------------------------------

class XmlExternal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.Path().empty());
    ASSERT_FALSE(outside.Path().empty());
    dir.Write("e.xml", "inside");
    dir.Write("sub/e.xml", "in sub");
    dir.Write("sub.dtd", "<?xml version='1.0'?><!ENTITY fromSubset 'S'><!ATTLIST r d CDATA 'dflt'>");
    outsideFile = outside.Write("secret.xml", "secret");
  }

  // Parts of a document in `dir` that refers to `systemId` as entity e.
  std::string Read(const std::string& systemId, bool allow, std::vector<std::string>* errors) {
    const std::string doc =
        dir.Write("doc.xml", "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + systemId + "\">]><r>[&e;]</r>");
    TXmlParser p;
    p.AllowExternalEntities = allow;
    EXPECT_TRUE(p.LoadDocument(doc));
    return Texts(p, errors);
  }

  TempDir dir;
  TempDir outside;
  std::string outsideFile;
};

TEST_F(XmlExternal, RefusedUnlessAllowed) {
  std::vector<std::string> errors;
  EXPECT_EQ(Read("e.xml", false, &errors), "[]");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(Contains(errors[0], "not allowed")) << errors[0];
  errors.clear();
  EXPECT_EQ(Read("e.xml", true, &errors), "[inside]");
  EXPECT_TRUE(errors.empty());
}

TEST_F(XmlExternal, OnlyRegularFilesInsideTheDocumentFolder) {
  ASSERT_EQ(symlink(outsideFile.c_str(), (dir.Path() + "/link.xml").c_str()), 0);
  ASSERT_EQ(mkfifo((dir.Path() + "/fifo.xml").c_str(), 0600), 0);
  const std::string relOutside = "../" + outside.Path().substr(outside.Path().rfind('/') + 1) + "/secret.xml";
  const std::string refused[] = {relOutside,  outsideFile, "sub/../e.xml", "link.xml", "fifo.xml",
                                 "/dev/zero", "sub",       "missing.xml"};
  for (const std::string& id : refused) {
    std::vector<std::string> errors;
    EXPECT_EQ(Read(id, true, &errors), "[]") << id;
    EXPECT_EQ(errors.size(), 1u) << id;
  }
  const std::pair<std::string, std::string> accepted[] = {
      {"sub/e.xml", "[in sub]"}, {"sub\\e.xml", "[in sub]"}, {"./e.xml", "[inside]"}, {dir.Path() + "/e.xml", "[inside]"}};
  for (const auto& [id, texts] : accepted) {
    std::vector<std::string> errors;
    EXPECT_EQ(Read(id, true, &errors), texts) << id;
    EXPECT_TRUE(errors.empty()) << id;
  }
}

TEST_F(XmlExternal, DocumentsFromMemoryHaveNoFolder) {
  TXmlParser p;
  p.AllowExternalEntities = true;
  p.LoadFromText("<!DOCTYPE r [<!ENTITY e SYSTEM \"" + dir.Path() + "/e.xml\">]><r>[&e;]</r>");
  std::vector<std::string> errors;
  EXPECT_EQ(Texts(p, &errors), "[]");
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(XmlExternal, ExternalSubset) {
  const std::string doc = dir.Write("doc.xml", "<!DOCTYPE r SYSTEM \"sub.dtd\" [<!ENTITY local 'L'>]><r>&fromSubset;&local;</r>");
  TXmlParser p;
  std::vector<std::string> errors;
  ASSERT_TRUE(p.LoadDocument(doc));
  EXPECT_EQ(Texts(p, &errors), "fromSubsetL");  // refused by default
  EXPECT_EQ(p.ElementDefs.Count(), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(Contains(errors[0], "external DTD subset")) << errors[0];

  p.AllowExternalEntities = true;
  ASSERT_TRUE(p.LoadDocument(doc));
  errors.clear();
  std::string dflt;
  while (p.NextPart()) {
    if (p.PartKind == xpStartTag) dflt = p.PartAttributes.AttributeValue("d");
    if (p.PartKind == xpError) errors.push_back(p.PartContent);
  }
  EXPECT_EQ(dflt, "dflt");
  EXPECT_EQ(p.GeneralEntities.AttributeValue("fromSubset"), "S");
  EXPECT_TRUE(errors.empty());

  // A missing subset: the declaration is read and the scan goes on.
  const std::string doc2 = dir.Write("doc2.xml", "<!DOCTYPE r SYSTEM \"none.dtd\"><r>x</r>");
  ASSERT_TRUE(p.LoadDocument(doc2));
  EXPECT_EQ(Walk(p), "!DOCTYPE ERR <r> T(x) </r>");
  EXPECT_EQ(p.GeneralEntities.Count(), 0);
}

TEST_F(XmlExternal, EncodingsOfExternalTexts) {
  dir.Write("cp.xml", "<?xml version='1.0' encoding='windows-1252'?>\xE4\x80");
  dir.Write("plain.xml", "\xE4");
  dir.Write("sig.xml", "\xEF\xBB\xBF\xC3\xB6");
  const std::string doc = dir.Write(
      "doc.xml",
      "<?xml version='1.0' encoding='iso-8859-1'?><!DOCTYPE r [<!ENTITY cp SYSTEM 'cp.xml'>"
      "<!ENTITY plain SYSTEM 'plain.xml'><!ENTITY sig SYSTEM 'sig.xml'>]><r>&cp;|&plain;|&sig;</r>");
  TXmlParser p;
  p.AllowExternalEntities = true;
  ASSERT_TRUE(p.LoadDocument(doc));
  std::string texts;
  while (p.NextPart())
    if (p.PartKind == xpText) texts += p.PartContent;
  // Its own declaration decides; without one the referring text's encoding
  // does; a signature means UTF-8 and is not part of the text.
  EXPECT_EQ(texts, "\xC3\xA4\xE2\x82\xAC|\xC3\xA4|\xC3\xB6");
}

TEST_F(XmlExternal, ExternalEntityInAttributeValue) {
  dir.Write("v.xml", "<x>a&amp;amp;b</x><![CDATA[c]]>");
  const std::string doc = dir.Write("doc.xml", "<!DOCTYPE r [<!ENTITY v SYSTEM 'v.xml'>]><r a=\"[&v;]\"/>");
  TXmlParser p;
  p.AllowExternalEntities = true;
  ASSERT_TRUE(p.LoadDocument(doc));
  ASSERT_TRUE(p.NextPart());
  ASSERT_TRUE(p.NextPart());
  EXPECT_EQ(p.PartAttributes.AttributeValue("a"), "[a&bc]");
}

TEST_F(XmlExternal, SelfIncludingFilesStop) {
  // The file declares itself as an entity and uses it in text and in an
  // attribute value: each inclusion opens it again.
  const std::string doc = dir.Write(
      "self.xml", "<!DOCTYPE r [<!ENTITY me SYSTEM 'self.xml'>]><r a='&me;'>x&me;</r>");
  TXmlParser p;
  p.AllowExternalEntities = true;
  ASSERT_TRUE(p.LoadDocument(doc));
  std::vector<std::string> errors;
  int parts = 0;
  while (p.NextPart()) {
    ASSERT_LT(++parts, 100000);
    if (p.PartKind == xpError) errors.push_back(p.PartContent);
  }
  ASSERT_FALSE(errors.empty());
}

}  // namespace

}  // namespace xml_dtd_test
