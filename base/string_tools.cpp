#include "base/string_tools.h"

#include <charconv>
#include <cmath>

#include "platform/sysutils.h"

std::string ChooseStr(bool Flag, const std::string& IfFalse, const std::string& IfTrue) {
  return Flag ? IfTrue : IfFalse;
}

std::string FormatByteSize(char Separator, int32_t Decimals, int64_t Size, const TFormatSettings& settings) {
  if (Size < 0) return "?";
  if (Decimals < 0) Decimals = 0;
  if (Decimals > 18) Decimals = 18;
  const long double size = static_cast<long double>(Size);
  struct Unit {
    long double divisor;
    const char* name;
  };
  const Unit units[] = {{1099511627776.0L, " TB"}, {1073741824.0L, " GB"}, {1048576.0L, " MB"}, {1024.0L, " KB"}};
  long double value = size;
  const char* unit = " Bytes";
  for (const auto& u : units) {
    long double q = size / u.divisor;
    if (q > 1) {
      value = q;
      unit = u.name;
      break;
    }
  }
  std::string text = FormatFixed(value, Decimals);
  if (Decimals >= 1 && Separator != '.') {
    size_t p = text.find('.');
    if (p != std::string::npos) text.replace(p, 1, Separator == '\0' ? settings.DecimalSeparator : std::string(1, Separator));
  }
  return text + unit;
}

std::string ZeroPadInt(int32_t Value, int32_t Width) {
  std::string s = IntToStr(Value);
  if (Width > static_cast<int32_t>(s.size())) s.insert(0, static_cast<size_t>(Width) - s.size(), '0');
  return s;
}

std::string IncludeTrailingSlash(const std::string& Text) {
  if (Text.empty() || Text.back() == '/') return Text;
  return Text + "/";
}

int32_t PosFrom(std::string_view Sub, std::string_view Text, int32_t Start) {
  if (Sub.empty() || Start < 1 || static_cast<size_t>(Start) > Text.size() + 1) return 0;
  size_t p = Text.find(Sub, static_cast<size_t>(Start) - 1);
  return p == std::string_view::npos ? 0 : static_cast<int32_t>(p + 1);
}

std::string BufferToStr(const void* Buffer, int32_t Count) {
  if (!Buffer || Count <= 0) return std::string();
  return std::string(static_cast<const char*>(Buffer), static_cast<size_t>(Count));
}

std::string GetStringPart(std::string_view Text, std::string_view Separator, int32_t N) {
  if (N < 1) return std::string();
  if (Separator.empty()) return N == 1 ? std::string(Text) : std::string();
  size_t start = 0;
  for (int32_t part = 1;; ++part) {
    size_t p = Text.find(Separator, start);
    if (part == N) return std::string(Text.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) return std::string();
    start = p + Separator.size();
  }
}

int32_t CountStringParts(std::string_view Text, std::string_view Separator) {
  if (Text.empty()) return 0;
  if (Separator.empty()) return 1;
  int32_t count = 1;
  for (size_t p = Text.find(Separator); p != std::string_view::npos; p = Text.find(Separator, p + Separator.size()))
    ++count;
  return count;
}

int32_t GetStringPartInt(std::string_view Text, std::string_view Separator, int32_t N) {
  return StrToIntDef(GetStringPart(Text, Separator, N), 0);
}

namespace {

// Position of the first significant digit relative to the decimal point
// (1 for 1.5, 0 for 0.5, -2 for 0.005), exponent included, for a text that
// has passed the grammar check.
long DecimalMagnitude(const std::string& number) {
  long intDigits = 0, leadingFractionZeros = 0;
  bool seenNonZero = false, inFraction = false;
  size_t i = 0;
  if (i < number.size() && number[i] == '-') ++i;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    char c = number[i];
    if (c == '.') {
      inFraction = true;
    } else if (!seenNonZero && c == '0') {
      if (inFraction) ++leadingFractionZeros;
    } else if (!inFraction) {
      seenNonZero = true;
      ++intDigits;
    } else {
      seenNonZero = true;
      break;
    }
  }
  long exp = 0;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    // Clamp while reading: only the sign of the result matters.
    size_t k = i + 1;
    bool neg = k < number.size() && number[k] == '-';
    if (k < number.size() && (number[k] == '+' || number[k] == '-')) ++k;
    for (; k < number.size(); ++k)
      if (exp < 100000000) exp = exp * 10 + (number[k] - '0');
    if (neg) exp = -exp;
  }
  return (intDigits > 0 ? intDigits : -leadingFractionZeros) + exp;
}

}  // namespace

double StrToFloatDefSep(std::string_view Text, char Separator, double Default) {
  std::string s(Text);
  if (Separator != '.') {
    size_t p = s.find(Separator);
    if (p != std::string::npos) s[p] = '.';
  }
  // The grammar is checked here; from_chars then converts without regard to
  // the C locale's decimal point.
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') number += '-';
    ++i;
  }
  auto isDigit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  size_t digits = 0;
  while (isDigit(i)) {
    number += s[i++];
    ++digits;
  }
  if (i < s.size() && s[i] == '.') {
    number += s[i++];
    while (isDigit(i)) {
      number += s[i++];
      ++digits;
    }
  }
  if (digits == 0) return Default;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    number += s[i++];
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
    if (!isDigit(i)) return Default;
    while (isDigit(i)) number += s[i++];
  }
  if (i != s.size()) return Default;
  double value = 0;
  auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // Too small for a double is zero; too large is no number.
    return DecimalMagnitude(number) < 0 ? (number[0] == '-' ? -0.0 : 0.0) : Default;
  }
  if (r.ec != std::errc() || r.ptr != number.data() + number.size() || !std::isfinite(value)) return Default;
  return value;
}

std::string XmlEscape(std::string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (char ch : Text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32 && c != 9 && c != 10 && c != 13) continue;
    switch (ch) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += ch;
    }
  }
  return out;
}
