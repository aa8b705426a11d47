#include "platform/sysutils.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <typeinfo>

std::string ExceptionClassName(const std::exception& e) {
  if (auto* ex = dynamic_cast<const Exception*>(&e)) return ex->ClassName();
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "EOutOfMemory";
  if (dynamic_cast<const std::out_of_range*>(&e)) return "ERangeError";
  if (dynamic_cast<const std::overflow_error*>(&e)) return "EOverflow";
  return "Exception";
}

namespace {
constexpr long double kTwo63 = 9223372036854775808.0L;

int64_t CheckedToInt64(long double v) {
  if (!(v >= -kTwo63 && v < kTwo63)) throw EInvalidOp("Invalid floating point operation");
  return static_cast<int64_t>(v);
}
}  // namespace

int64_t Trunc(long double v) { return CheckedToInt64(std::trunc(v)); }

int64_t Round(long double v) {
  if (std::isnan(v)) throw EInvalidOp("Invalid floating point operation");
  long double f = std::floor(v);
  long double diff = v - f;
  long double r;
  if (diff > 0.5L) {
    r = f + 1;
  } else if (diff < 0.5L) {
    r = f;
  } else {
    r = (std::fmod(f, 2.0L) == 0) ? f : f + 1;
  }
  return CheckedToInt64(r);
}

int32_t TruncClamp32(long double v) {
  if (std::isnan(v)) return 0;
  long double t = std::trunc(v);
  if (t <= INT32_MIN) return INT32_MIN;
  if (t >= INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(t);
}

int32_t RoundClamp32(long double v) {
  if (std::isnan(v)) return 0;
  if (v <= INT32_MIN) return INT32_MIN;
  if (v >= INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(Round(v));
}

std::string IntToStr(int64_t v) { return std::to_string(v); }

namespace {

// An integer text as the runtime's reader takes it apart: sign, base and
// magnitude. False when the text is no number or the magnitude needs more
// than 64 bits.
struct IntText {
  bool neg = false;
  bool hex = false;
  uint64_t magnitude = 0;
};

bool ParseIntText(const std::string& s, IntText& t) {
  size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  if (i < n && (s[i] == '-' || s[i] == '+')) {
    t.neg = s[i] == '-';
    ++i;
  }
  if (i < n && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    t.hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    t.hex = true;
    i += 2;
  }
  if (i >= n) return false;
  const unsigned base = t.hex ? 16 : 10;
  uint64_t acc = 0;
  for (; i < n; ++i) {
    char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (t.hex && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (t.hex && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    if (acc > (std::numeric_limits<uint64_t>::max() - d) / base) return false;
    acc = acc * base + d;
  }
  t.magnitude = acc;
  return true;
}

}  // namespace

bool TryStrToInt64(const std::string& s, int64_t& value) {
  IntText t;
  if (!ParseIntText(s, t)) return false;
  if (t.hex) {
    // Hexadecimal texts may fill all 64 bits (the runtime reads them unsigned).
    value = static_cast<int64_t>(t.neg ? 0 - t.magnitude : t.magnitude);
    return true;
  }
  const uint64_t limit = t.neg ? (uint64_t{1} << 63) : (uint64_t{1} << 63) - 1;
  if (t.magnitude > limit) return false;
  value = t.neg ? static_cast<int64_t>(0 - t.magnitude) : static_cast<int64_t>(t.magnitude);
  return true;
}

bool TryStrToInt(const std::string& s, int32_t& value) {
  IntText t;
  if (!ParseIntText(s, t)) return false;
  if (t.hex) {
    // Up to eight hexadecimal digits fill all 32 bits ($FFFFFFFF is -1); a
    // longer number does not fit, whatever its low 32 bits say.
    if (t.magnitude > UINT32_MAX) return false;
    const uint32_t bits = static_cast<uint32_t>(t.magnitude);
    value = static_cast<int32_t>(t.neg ? 0u - bits : bits);
    return true;
  }
  const uint64_t limit = t.neg ? uint64_t{1} << 31 : INT32_MAX;
  if (t.magnitude > limit) return false;
  value = t.neg ? static_cast<int32_t>(0 - static_cast<int64_t>(t.magnitude)) : static_cast<int32_t>(t.magnitude);
  return true;
}

int32_t StrToIntDef(const std::string& s, int32_t def) {
  int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

int32_t StrToInt(const std::string& s) {
  int32_t v;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}

int64_t StrToInt64Def(const std::string& s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

std::string FormatFixed(long double v, int decimals, int precision) {
  if (decimals < 0) decimals = 0;
  if (decimals > 18) decimals = 18;
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  // First the significant digits the runtime keeps (it converts to decimal
  // with `precision` digits), then decimal rounding with halves away from
  // zero, so 1.25 gives "1.3" and 0.15 gives "0.2".
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*Le", precision - 1, std::fabs(v));
  std::string mant;
  const char* p = buf;
  // Digits only: the C library writes the locale's decimal point, which is
  // not always ".".
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') mant += *p;
  int exp10 = std::atoi(p + 1);  // value = 0.d1d2d3... * 10^(exp10 + 1)
  // Position of the decimal point inside mant: after exp10 + 1 digits.
  int pointPos = exp10 + 1;
  std::string intPart, frac;
  if (pointPos <= 0) {
    intPart = "0";
    frac = std::string(-pointPos, '0') + mant;
  } else if (pointPos >= static_cast<int>(mant.size())) {
    intPart = mant + std::string(pointPos - mant.size(), '0');
  } else {
    intPart = mant.substr(0, pointPos);
    frac = mant.substr(pointPos);
  }
  if (static_cast<int>(frac.size()) < decimals + 1) frac.append(decimals + 1 - frac.size(), '0');
  std::string keep = intPart + frac.substr(0, decimals);
  if (frac[decimals] >= '5') {
    int i = static_cast<int>(keep.size()) - 1;
    while (i >= 0) {
      if (keep[i] == '9') {
        keep[i] = '0';
        --i;
      } else {
        ++keep[i];
        break;
      }
    }
    if (i < 0) keep.insert(keep.begin(), '1');
  }
  std::string out = keep.substr(0, keep.size() - decimals);
  size_t nz = out.find_first_not_of('0');
  out = nz == std::string::npos ? "0" : out.substr(nz);
  if (decimals > 0) out += "." + keep.substr(keep.size() - decimals);
  bool allZero = keep.find_first_not_of('0') == std::string::npos;
  if (std::signbit(v) && !allZero) out.insert(out.begin(), '-');
  return out;
}
