#include "platform/consoletext.h"

#include "platform/encoding.h"

namespace {

void AppendEscaped(std::string& out, unsigned value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[(value >> 4) & 0xF];
  out += kHex[value & 0xF];
}

// Characters a terminal acts on instead of showing: C0, DEL and C1 (a
// terminal may take U+009B for the start of a control sequence).
bool IsConsoleControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

std::string ConsoleSafeText(std::string_view line) {
  // The common line is plain printable ASCII and comes back as it is.
  bool plain = true;
  for (const char c : line) {
    const auto b = static_cast<unsigned char>(c);
    plain = plain && b >= 0x20 && b < 0x7F;
  }
  if (plain) return std::string(line);
  std::string out;
  out.reserve(line.size() + 16);
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t start = pos;
    const char32_t cp = NextCodePoint(line, pos);
    // A byte that is no UTF-8 comes back as U+FFFD one byte long (a real
    // U+FFFD takes three).
    if (cp == 0xFFFD && pos - start == 1) {
      AppendEscaped(out, static_cast<unsigned char>(line[start]));
    } else if (IsConsoleControl(cp)) {
      AppendEscaped(out, static_cast<unsigned>(cp));
    } else {
      out.append(line.substr(start, pos - start));
    }
  }
  return out;
}
