// Reads the target of an include directive from one source line, by plain
// scanning: optional blanks, '#', optional blanks, "include", optional
// blanks, then Open, the target (at least one character) and Close. Lines
// of any other shape (comments, code, other directives) give nothing.
#pragma once

#include <cctype>
#include <optional>
#include <string>

namespace layout {

inline std::optional<std::string> IncludeTarget(const std::string& line, char open, char close) {
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  };
  skipBlanks();
  if (i >= line.size() || line[i] != '#') return std::nullopt;
  ++i;
  skipBlanks();
  static const std::string kInclude = "include";
  if (line.compare(i, kInclude.size(), kInclude) != 0) return std::nullopt;
  i += kInclude.size();
  skipBlanks();
  if (i >= line.size() || line[i] != open) return std::nullopt;
  const size_t start = i + 1;
  const size_t end = line.find(close, start);
  if (end == std::string::npos || end == start) return std::nullopt;
  return line.substr(start, end - start);
}

}  // namespace layout
