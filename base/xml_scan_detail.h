// Character classes and position helpers shared by the XML scanner and its
// DTD reader. Every scanned text is NUL-terminated and preceded by a NUL, so
// "one before" a position in it is always readable.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/xml_scanner.h"

namespace xml_detail {

inline bool IsWs(char c) { return c == 9 || c == 10 || c == 13 || c == 32; }

// ASCII letters, ":" and "_", and the first byte of every non-ASCII UTF-8
// character (names may hold any letter of the program's UTF-8 text).
inline bool IsNameStart(char c) {
  auto u = static_cast<unsigned char>(c);
  return u == ':' || u == '_' || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0xC0;
}

// True when `p` starts with `lit`; safe at the end of a text (NUL never
// matches a character of `lit`).
inline bool Match(const char* p, std::string_view lit) {
  for (char c : lit) {
    if (*p != c) return false;
    ++p;
  }
  return true;
}

// End (one past the last character) of the token starting at `p`. The first
// character is taken without a test, unless it is the terminating NUL; the
// token then runs up to NUL, ">" or a character for which isDelim is true.
template <class Delim>
const char* TokenEnd(const char* p, Delim isDelim) {
  if (*p == 0) return p;
  ++p;
  while (*p != 0 && *p != '>' && !isDelim(*p)) ++p;
  return p;
}

// The last character of the text that `p` is in (p itself may be its NUL).
inline const char* LastChar(const char* p) { return p + std::strlen(p) - 1; }

// First `c` at or after `p`, or the last character of the text.
inline const char* FindOrLast(const char* p, char c) {
  const char* f = std::strchr(p, c);
  return f ? f : LastChar(p);
}

// The run from `p` up to the first `stop` (`end`: that stop, or the text's
// NUL when there is none) and where the scan goes on (`last`: the stop, or
// the text's last character).
struct StopSpan {
  const char* end;
  const char* last;
};
inline StopSpan SpanTo(const char* p, char stop) {
  const char* f = std::strchr(p, stop);
  const char* end = f ? f : p + std::strlen(p);
  return {end, f ? f : end - 1};
}

// Characters of a reference name: those of XML names and every byte of a
// non-ASCII UTF-8 character; after a leading "#" (a character reference)
// also what the integer reader takes: a sign and "$".
inline bool IsRefNameChar(char c, bool number) {
  auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == ':' ||
         u == '.' || u == '-' || u >= 0x80 || (number && (u == '$' || u == '+'));
}

// A reference name runs from `p` through name characters to a ";"; returns
// the ";" or nullptr. Stopping at any other character keeps a stray "&" from
// swallowing the text or markup up to some later ";" (and that ";") and keeps
// the search linear. `end` bounds the search (nullptr: NUL).
inline const char* RefEnd(const char* p, const char* end) {
  const bool number = (end == nullptr || p < end) && *p == '#';
  const char* q = number ? p + 1 : p;
  for (; (end == nullptr || q < end) && *q != 0; ++q) {
    char c = *q;
    if (c == ';') return q == p ? nullptr : q;
    if (!IsRefNameChar(c, number)) return nullptr;
  }
  return nullptr;
}

// At an "&" (q): takes the reference name and moves q past its ";", or,
// for a lone "&", moves q past the "&" and returns false.
inline bool TakeReference(const char*& q, const char* end, std::string& name) {
  const char* semi = RefEnd(q + 1, end);
  if (semi == nullptr) {
    ++q;
    return false;
  }
  name.assign(q + 1, semi);
  q = semi + 1;
  return true;
}

inline std::string RemoveWs(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (!IsWs(c)) out += c;
  return out;
}

// A "<" that starts no markup: followed by a character that begins no name
// and is none of "/", "!", "?" (a "<" at the very end still counts as an
// unfinished tag).
inline bool IsBareLessThan(const char* p) {
  const char c = p[1];
  return c != 0 && c != '/' && c != '!' && c != '?' && !IsNameStart(c);
}

// The five predefined entities; nullptr for any other name.
inline const char* PredefinedEntity(std::string_view name) {
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "amp") return "&";
  if (name == "apos") return "'";
  if (name == "quot") return "\"";
  return nullptr;
}

inline std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// A processing instruction at `p` ("<?"): its last character, target and
// content (from right after the target up to the closing "?"); its
// pseudo-attributes go to `attrs`.
struct PiParts {
  const char* end;
  bool closed;  // false: the text ended before "?>"
  std::string target;
  std::string content;
};
PiParts ScanPiAt(const char* p, TAttrList& attrs);

// Whitespace runs become one blank, and the ends are trimmed; `spacesOnly`
// takes only the blank as whitespace.
std::string CollapseWs(std::string_view s, bool spacesOnly);

}  // namespace xml_detail
