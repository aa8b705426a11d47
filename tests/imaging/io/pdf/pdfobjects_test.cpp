// The PDF object tree: number text, escapes, container ownership and the
// exact cross-reference offsets.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "../codec_test_support.h"
#include "imaging/io/pdf/pdfobjects.h"

namespace pdfobjects_test {

namespace {

std::string Written(TIMPDFObject& object) {
  TMemoryStream s;
  object.WriteTo(s);
  const Bytes b = BytesOf(s);
  return std::string(b.begin(), b.end());
}

TEST(PdfObjects, NumbersArePlainDecimalWithFifteenDigitsAtMost) {
  struct Case {
    double Value;
    const char* Text;
  };
  const Case cases[] = {
      {595, "595"},
      {0.5, "0.5"},
      {-0.5, "-0.5"},
      {-0.0, "0"},
      {0.0, "0"},
      {1e-20, "0.00000000000000000001"},
      {1e20, "100000000000000000000"},
      {123456789012345678.0, "123456789012346000"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {-842, "-842"},
      {std::numeric_limits<double>::infinity(), "0"},
      {std::nan(""), "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(PdfNumberText(c.Value), c.Text) << c.Value;
}

TEST(PdfObjects, NumbersIgnoreTheLocaleDecimalSeparator) {
  const char* saved = std::setlocale(LC_NUMERIC, nullptr);
  const std::string keep = saved != nullptr ? saved : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  TIMPDFNumericObject n(0.5);
  EXPECT_EQ(Written(n), "0.5");
  std::setlocale(LC_NUMERIC, keep.c_str());
}

TEST(PdfObjects, StringsAndNamesAreEscaped) {
  TIMPDFStringObject s("a(b)\\");
  EXPECT_EQ(Written(s), "(a\\(b\\)\\\\)");
  TIMPDFStringObject controls(std::string("\b\t\n\f\r") + '\0');
  EXPECT_EQ(Written(controls), std::string("(\\b\\t\\n\\f\\r") + '\0' + ")");
  TIMPDFNameObject blank("a b#(");
  EXPECT_EQ(Written(blank), "/a#20b#(");
  TIMPDFNameObject high("\xE9");
  EXPECT_EQ(Written(high), "/#E9");
}

TEST(PdfObjects, ContainersWriteTheirElementsInOrder) {
  TIMPDFArrayObject one;
  one.Add(new TIMPDFRefObject(5, 0));
  EXPECT_EQ(Written(one), "[5 0 R ]");
  TIMPDFDictionaryObject d;
  d.Add("Type", new TIMPDFNameObject("Page"));
  d.Add("On", new TIMPDFBooleanObject(true));
  EXPECT_EQ(Written(d), "<< /Type /Page\n/On true\n>>");
  TIMPDFStreamObject st("abc", 3);
  EXPECT_EQ(Written(st), "<< /Length 3\n>>\nstream\nabc\nendstream");
}

// Counts destructions to see what a container frees.
struct Counted : TIMPDFBooleanObject {
  explicit Counted(int& n) : TIMPDFBooleanObject(true), Count(n) {}
  ~Counted() override { ++Count; }
  int& Count;
};

TEST(PdfObjects, ContainersLeaveSharedElementsAlive) {
  int freed = 0;
  auto shared = std::make_unique<Counted>(freed);
  shared->Shared = true;
  {
    TIMPDFDictionaryObject d;
    d.Add("Shared", shared.get());
    d.Add("Owned", new Counted(freed));
    TIMPDFArrayObject a;
    a.Add(shared.get());
  }
  EXPECT_EQ(freed, 1);
  shared.reset();
  EXPECT_EQ(freed, 2);
}

TEST(PdfObjects, CrossReferenceOffsetsPointAtEachObjectHeader) {
  TPdfObjectList list;
  CreatePdfCatalog(list);
  std::vector<TIMPDFDictionaryObject*> pages;
  auto* box = new TIMPDFArrayObject();
  for (double v : {0.0, 0.0, 595.0, 842.0}) box->Add(new TIMPDFNumericObject(v));
  AddPdfObject(list, std::make_unique<TIMPDFStreamObject>("q Q", 3));
  CreatePdfPage(list, pages, nullptr, 2, box);
  CreatePdfPages(list, pages);
  auto* info = AddPdfObject(list, std::make_unique<TIMPDFDictionaryObject>());
  TMemoryStream s;
  WritePdfHeader(s);
  WritePdfObjects(s, list);
  WritePdfXrefAndTrailer(s, list, *info);
  const Bytes b = BytesOf(s);
  const std::string text(b.begin(), b.end());
  const size_t xref = text.find("\nxref\n") + 1;
  ASSERT_NE(xref, std::string::npos);
  EXPECT_NE(text.find("startxref\n" + std::to_string(xref) + "\n%%EOF\n"), std::string::npos);
  size_t line = text.find('\n', text.find('\n', xref) + 1) + 1;  // the free entry
  EXPECT_EQ(text.substr(line, 20), "0000000000 65535 f \n");
  line += 20;
  for (size_t i = 0; i < list.size(); ++i, line += 20) {
    const std::string entry = text.substr(line, 20);
    ASSERT_EQ(entry.substr(10), " 00000 n \n");
    const size_t at = std::stoul(entry.substr(0, 10));
    EXPECT_EQ(text.substr(at, std::to_string(i + 1).size() + 6), std::to_string(i + 1) + " 0 obj") << i;
  }
  EXPECT_NE(text.find("<< /Type /Catalog\n/Pages 4 0 R\n>>"), std::string::npos);
  EXPECT_NE(text.find("<< /Type /Page\n/MediaBox [0 0 595 842 ]\n/Contents 2 0 R\n/Parent 4 0 R\n>>"),
            std::string::npos);
  EXPECT_NE(text.find("<< /Type /Pages\n/Kids [3 0 R ]\n/Count 1\n>>"), std::string::npos);
  EXPECT_NE(text.find("trailer\n<< /Size 6\n/Root 1 0 R\n/Info 5 0 R\n>>\n"), std::string::npos);
  EXPECT_EQ(text.substr(0, 14), "%PDF-1.4\n\xC8\xD2\xF0\xFE\n");
}

TEST(PdfObjects, PadLeftFillsInFront) {
  EXPECT_EQ(PadLeft("42", 5, '0'), "00042");
  EXPECT_EQ(PadLeft("123456", 3, '0'), "123456");
}

}  // namespace

}  // namespace pdfobjects_test
