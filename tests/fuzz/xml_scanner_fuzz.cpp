// fuzz-link: qrcl_base
// Scans arbitrary bytes as an XML document through two whole passes (the
// second after a rewind), switching whitespace normalisation on the way,
// reading every position and declaration the scanner reports, and checking
// that all text it hands out is UTF-8.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/xml_scanner.h"
#include "fuzz_support.h"
#include "platform/encoding.h"

namespace {

volatile size_t gSink;

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckText(const std::string& s) { Check(IsValidUtf8(s)); }

// A scratch folder for inputs read as files, removed at exit.
const std::string& Folder() { return ScratchFolder("qrcl_xml_fuzz_"); }

class TouchingParser : public TXmlParser {
 public:
  size_t sum = 0;
  void DtdItemScanned(const DtdItem& item) override {
    // Positions must be readable during the call (the sanitizers see it).
    if (item.Start) sum += static_cast<unsigned char>(*item.Start);
    if (item.Final) sum += static_cast<unsigned char>(*item.Final);
    if (item.ErrorPos) sum += static_cast<unsigned char>(*item.ErrorPos);
    if (item.ElemDef) {
      CheckText(item.ElemDef->Name);
      sum += static_cast<size_t>(item.ElemDef->Count());
    }
    if (item.EntityDef) CheckText(item.EntityDef->Value);
    if (item.NotationDef) CheckText(item.NotationDef->Name);
    if (item.Attributes) sum += static_cast<size_t>(item.Attributes->Count());
    // Scanning again from inside the hook is refused.
    Check(!NextPart());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TouchingParser p;
  // A smaller budget keeps each run short; the limits work the same way.
  p.MaxEntityExpansion = 256 * 1024;
  // A quarter of the inputs are read as the file "doc.xml" with external
  // entities allowed, so that a document can name itself (or "doc.xml" in
  // a subset) and the file paths are exercised; the others come from memory,
  // which has no folder to read files from whether allowed or not.
  if (size % 4 == 1 && !Folder().empty()) {
    const std::string doc = Folder() + "/doc.xml";
    InputToFile(doc, data, size);
    p.AllowExternalEntities = true;
    p.LoadDocument(doc);
  } else {
    p.AllowExternalEntities = size > 0 && (data[0] & 1) != 0;
    p.LoadFromText(text);
  }
  for (int pass = 0; pass < 2; ++pass) {
    long parts = 0;
    while (p.NextPart()) {
      Check(++parts < 10000000);
      CheckText(p.PartName);
      CheckText(p.PartContent);
      // Other parts leave the attributes of the last tag in place.
      const bool hasAttributes = p.PartKind == xpStartTag || p.PartKind == xpEmptyTag || p.PartKind == xpEndTag ||
                                 p.PartKind == xpDeclaration || p.PartKind == xpProcessingInstruction;
      if (hasAttributes) {
        for (const auto& a : p.PartAttributes) {
          CheckText(a->Name);
          CheckText(a->Value);
        }
      }
      if (p.PartStart) p.sum += static_cast<unsigned char>(*p.PartStart);
      if (p.PartEnd) p.sum += static_cast<unsigned char>(*p.PartEnd);
      if (parts % 7 == 3) p.NormalizeWhitespace = !p.NormalizeWhitespace;
    }
    Check(!p.NextPart());
    p.RewindScan();
  }
  TAttrList list;
  list.ParseAttributes(std::string(text));
  for (int i = 0; i < list.Count(); ++i) CheckText(list.NameAt(i) + list.ValueAt(i));
  const std::string clean = Utf8ToAnsiText(text);
  CheckText(clean);
  CheckText(AnsiToUtf8Text(text));
  Check(Utf8ToAnsiText(clean) == clean && AnsiToUtf8Text(clean) == clean);
  gSink = p.sum;
  return 0;
}
