#include "gallery/SourceNames.h"

#include "platform/encoding.h"
#include "platform/files.h"

namespace {

// The text in one byte per character, or false when a character has no
// single byte.
bool SingleByteForm(const std::string& text, std::string& bytes) {
  bytes.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const char32_t cp = NextCodePoint(text, pos);
    if (cp == 0xFFFD && pos - start == 1) return false;  // no UTF-8 to begin with
    int b = cp <= 0xFF ? static_cast<int>(cp) : CodePointToCp1252(cp);
    if (b < 0) return false;
    bytes += static_cast<char>(b);
  }
  return true;
}

}  // namespace

std::string DiskNameOfSource(const std::string& text) {
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii || PathExists(text)) return text;
  std::string bytes;
  if (SingleByteForm(text, bytes) && bytes != text && PathExists(bytes)) return bytes;
  return text;
}

std::string TextOfSourceName(const std::string& name) { return IsValidUtf8(name) ? name : Cp1252ToUtf8(name); }
