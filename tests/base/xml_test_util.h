// Helpers for the XML scanner tests: a compact text of the parts a document
// scans into, and a temporary folder that removes itself.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/xml_scanner.h"
#include "tests/support/temp_folder.h"

namespace xml_test {

// One short token per part: "?xml", "!--", "?target(content)", "!DOCTYPE",
// "<a>", "<a/>", "</a>", "T(text)", "C(cdata)", "ERR".
inline std::string Describe(const TXmlParser& p) {
  switch (p.PartKind) {
    case xpDeclaration: return "?xml";
    case xpComment: return "!--";
    case xpProcessingInstruction: return "?" + p.PartName + "(" + p.PartContent + ")";
    case xpDoctype: return "!DOCTYPE";
    case xpStartTag: return "<" + p.PartName + ">";
    case xpEmptyTag: return "<" + p.PartName + "/>";
    case xpEndTag: return "</" + p.PartName + ">";
    case xpText: return "T(" + p.PartContent + ")";
    case xpCData: return "C(" + p.PartContent + ")";
    case xpError: return "ERR";
    default: return "?";
  }
}

// All remaining parts joined by blanks; stops after `limit` parts so that a
// scanner that never ends shows up as a failure, not a hang.
inline std::string Walk(TXmlParser& p, int limit = 100000) {
  std::string out;
  for (int n = 0; n < limit && p.NextPart(); ++n) {
    if (!out.empty()) out += ' ';
    out += Describe(p);
  }
  return out;
}

inline std::string WalkText(std::string_view doc, bool normalize = true) {
  TXmlParser p;
  p.LoadFromText(doc);
  p.NormalizeWhitespace = normalize;
  return Walk(p);
}

// A temporary folder that also writes files into subfolders of itself.
class TempDir : public TempFolder {
 public:
  std::string Write(const std::string& name, std::string_view bytes) const {
    const std::string full = *this / name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
  }
};

}  // namespace xml_test
