#include "platform/formatting.h"

#include <langinfo.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/charset.h"

TFormatSettings FormatSettings;

// ---- Locale ------------------------------------------------------------------

namespace {

bool IsCLocale(const char* name) {
  if (!name) return true;
  std::string_view n(name);
  return n == "C" || n == "POSIX" || n.substr(0, 2) == "C.";
}

// A strftime format of the locale ("%d.%m.%Y", "%H:%M:%S", "%r") as a date
// picture. The first literal text between two fields becomes `sep` and is
// written as `sepPicture` ("/" or ":"); other literal text is quoted.
std::string StrftimeToPicture(std::string_view f, std::string& sep, char sepPicture) {
  std::string out, literal;
  bool sawField = false;
  auto flushLiteral = [&](bool beforeField) {
    if (literal.empty()) return;
    if (sep.empty() && sawField && beforeField && literal.find(' ') == std::string::npos) sep = literal;
    bool needsQuotes = false;
    for (char c : literal)
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '/' || c == ':' || c == '"' || c == '\'')
        needsQuotes = true;
    if (literal == sep) {
      out += sepPicture;
    } else if (!needsQuotes) {
      out += literal;
    } else {
      char q = literal.find('"') == std::string::npos ? '"' : '\'';
      out += q + literal + q;
    }
    literal.clear();
  };
  auto field = [&](const char* pic) {
    flushLiteral(true);
    out += pic;
    sawField = true;
  };
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c != '%' || i + 1 >= f.size()) {
      literal += c;
      continue;
    }
    char k = f[++i];
    bool noPad = false;
    while ((k == 'E' || k == 'O' || k == '-' || k == '_' || k == '0' || k == '^' || k == '#') && i + 1 < f.size()) {
      if (k == '-') noPad = true;
      k = f[++i];
    }
    switch (k) {
      case 'd': field(noPad ? "d" : "dd"); break;
      case 'e': field("d"); break;
      case 'm': field(noPad ? "m" : "mm"); break;
      case 'y': field("yy"); break;
      case 'Y': field("yyyy"); break;
      case 'b': case 'h': field("mmm"); break;
      case 'B': field("mmmm"); break;
      case 'a': field("ddd"); break;
      case 'A': field("dddd"); break;
      case 'H': case 'I': field(noPad ? "h" : "hh"); break;
      case 'k': case 'l': field("h"); break;
      case 'M': field(noPad ? "n" : "nn"); break;
      case 'S': field(noPad ? "s" : "ss"); break;
      case 'p': case 'P': field("AMPM"); break;
      case 'T': field("hh"); literal = ":"; field("nn"); literal = ":"; field("ss"); break;
      case 'R': field("hh"); literal = ":"; field("nn"); break;
      case 'r': field("hh"); literal = ":"; field("nn"); literal = ":"; field("ss"); literal = " "; field("AMPM"); break;
      case 'D': field("mm"); literal = "/"; field("dd"); literal = "/"; field("yy"); break;
      case 'F': field("yyyy"); literal = "-"; field("mm"); literal = "-"; field("dd"); break;
      case '%': literal += '%'; break;
      case 'n': case 't': literal += ' '; break;
      default: break;  // time zone and other fields have no picture letter
    }
  }
  flushLiteral(false);
  return out;
}

}  // namespace

TFormatSettings DefaultFormatSettings() { return TFormatSettings(); }

TFormatSettings LocaleFormatSettings() {
  TFormatSettings fs;
  const std::string codeset = LocaleCodeset();
  auto text = [&](const char* s) { return CharsetToUtf8(s ? s : "", codeset); };

  if (!IsCLocale(setlocale(LC_NUMERIC, nullptr))) {
    if (const lconv* lc = localeconv()) {
      std::string dec = text(lc->decimal_point);
      std::string thou = text(lc->thousands_sep);
      if (!dec.empty()) fs.DecimalSeparator = dec;
      if (!thou.empty() && thou != fs.DecimalSeparator)
        fs.ThousandSeparator = thou;
      else
        fs.ThousandSeparator = fs.DecimalSeparator == "," ? "." : ",";
    }
  }

  if (!IsCLocale(setlocale(LC_TIME, nullptr))) {
    auto setIf = [&](std::string& field, nl_item item) {
      std::string v = text(nl_langinfo(item));
      if (!v.empty()) field = v;
    };
    const nl_item mon[12] = {MON_1, MON_2, MON_3, MON_4, MON_5, MON_6, MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
    const nl_item abmon[12] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                               ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    const nl_item day[7] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    const nl_item abday[7] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4, ABDAY_5, ABDAY_6, ABDAY_7};
    for (int i = 0; i < 12; ++i) {
      setIf(fs.LongMonthNames[i], mon[i]);
      setIf(fs.ShortMonthNames[i], abmon[i]);
    }
    for (int i = 0; i < 7; ++i) {
      setIf(fs.LongDayNames[i], day[i]);
      setIf(fs.ShortDayNames[i], abday[i]);
    }
    setIf(fs.TimeAMString, AM_STR);
    setIf(fs.TimePMString, PM_STR);

    std::string dsep;
    std::string shortDate = StrftimeToPicture(text(nl_langinfo(D_FMT)), dsep, '/');
    if (!shortDate.empty()) {
      fs.ShortDateFormat = shortDate;
      fs.DateSeparator = dsep.empty() ? "/" : dsep;
      // The long form follows the order of the short one.
      size_t pd = shortDate.find_first_of("dD"), pm = shortDate.find_first_of("mM"), py = shortDate.find_first_of("yY");
      if (py < pm && py < pd)
        fs.LongDateFormat = "dddd, yyyy mmmm d";
      else if (pm < pd)
        fs.LongDateFormat = "dddd, mmmm d, yyyy";
      else
        fs.LongDateFormat = "dddd, d. mmmm yyyy";
    }
    std::string tsep;
    std::string longTime = StrftimeToPicture(text(nl_langinfo(T_FMT)), tsep, ':');
    if (!longTime.empty()) {
      fs.LongTimeFormat = longTime;
      fs.TimeSeparator = tsep.empty() ? ":" : tsep;
      std::string shortTime = longTime;
      size_t p = shortTime.find(":ss");
      if (p != std::string::npos) shortTime.erase(p, 3);
      fs.ShortTimeFormat = shortTime;
    }
  }
  return fs;
}

void StartupFormatSettings() {
  FormatSettings = LocaleFormatSettings();
  // Number text of this program goes through FormatSettings; the C
  // library's own conversions (printf, strtod), which file formats and
  // libraries use, must keep "." whatever the user's locale.
  setlocale(LC_NUMERIC, "C");
}

// ---- Decimal conversion ------------------------------------------------------

TFloatRec FloatToDecimal(long double value, int precision, int decimals) {
  TFloatRec r;
  if (std::isnan(value)) {
    r.Special = true;
    r.Digits = "NAN";
    return r;
  }
  r.Negative = std::signbit(value);
  if (std::isinf(value)) {
    r.Special = true;
    r.Digits = "INF";
    return r;
  }
  if (value == 0) return r;
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  // 18 significant digits first (all an extended value carries), then the
  // decimal rounding below with halves away from zero, so 1234.5 to four
  // digits gives 1235 whatever the binary tie-breaking would do.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(value));
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  r.Exponent = std::atoi(*p ? p + 1 : "0") + 1;

  long keep = precision;
  if (decimals != kNoDecimalLimit) {
    long limit = static_cast<long>(r.Exponent) + decimals;
    if (limit < keep) keep = limit;
  }
  if (keep < 0) {
    r.Exponent = 0;
    return r;
  }
  if (keep < static_cast<long>(digits.size())) {
    bool up = digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(keep));
    if (up) {
      long i = keep - 1;
      while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++digits[static_cast<size_t>(i)];
      } else {
        digits.insert(digits.begin(), '1');
        ++r.Exponent;
      }
    }
  }
  size_t last = digits.find_last_not_of('0');
  if (last == std::string::npos) {
    r.Exponent = 0;
    return r;
  }
  digits.resize(last + 1);
  r.Digits = digits;
  return r;
}

// ---- Float forms -------------------------------------------------------------

namespace {

std::string SpecialText(const TFloatRec& r) {
  if (r.Digits == "NAN") return "NAN";
  return r.Negative ? "-INF" : "INF";
}

std::string ExponentText(int exp, int minDigits, bool plusSign) {
  std::string out;
  if (exp < 0) {
    out += '-';
    exp = -exp;
  } else if (plusSign) {
    out += '+';
  }
  if (minDigits > 4) minDigits = 4;
  std::string d = std::to_string(exp);
  if (static_cast<int>(d.size()) < minDigits) d.insert(0, static_cast<size_t>(minDigits) - d.size(), '0');
  return out + d;
}

std::string GeneralText(const TFloatRec& r, int precision, int expDigits, const TFormatSettings& fs) {
  if (r.Special) return SpecialText(r);
  if (r.Digits.empty()) return "0";
  std::string out = r.Negative ? "-" : "";
  const std::string& d = r.Digits;
  const int n = static_cast<int>(d.size());
  if (r.Exponent > precision || r.Exponent < -3) {
    out += d[0];
    if (n > 1) out += fs.DecimalSeparator + d.substr(1);
    out += 'E' + ExponentText(r.Exponent - 1, expDigits, false);
  } else if (r.Exponent <= 0) {
    out += "0" + fs.DecimalSeparator + std::string(static_cast<size_t>(-r.Exponent), '0') + d;
  } else if (r.Exponent >= n) {
    out += d + std::string(static_cast<size_t>(r.Exponent - n), '0');
  } else {
    out += d.substr(0, static_cast<size_t>(r.Exponent)) + fs.DecimalSeparator + d.substr(static_cast<size_t>(r.Exponent));
  }
  return out;
}

// Integer digits of a record (the digits before the decimal point), grouped
// by three when `group` is set.
std::string IntegerDigits(const TFloatRec& r, bool group, const TFormatSettings& fs) {
  if (r.Exponent <= 0) return "0";
  std::string out;
  for (int i = 0; i < r.Exponent; ++i) {
    out += i < static_cast<int>(r.Digits.size()) ? r.Digits[static_cast<size_t>(i)] : '0';
    int left = r.Exponent - i - 1;
    if (group && left > 0 && left % 3 == 0) out += fs.ThousandSeparator;
  }
  return out;
}

}  // namespace

std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& fs) {
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  if (digits < 0) digits = 0;
  switch (format) {
    case ffGeneral:
      return GeneralText(FloatToDecimal(value, precision, kNoDecimalLimit), precision, digits > 4 ? 4 : digits, fs);
    case ffExponent: {
      TFloatRec r = FloatToDecimal(value, precision, kNoDecimalLimit);
      if (r.Special) return SpecialText(r);
      std::string m = r.Digits;
      m.resize(static_cast<size_t>(precision), '0');
      std::string out = r.Negative && !r.Digits.empty() ? "-" : "";
      out += m[0];
      if (precision > 1) out += fs.DecimalSeparator + m.substr(1);
      return out + 'E' + ExponentText(r.Digits.empty() ? 0 : r.Exponent - 1, digits, true);
    }
    case ffFixed:
    case ffNumber: {
      if (digits > 18) digits = 18;
      TFloatRec r = FloatToDecimal(value, precision, digits);
      if (r.Special) return SpecialText(r);
      if (r.Exponent > precision)
        return GeneralText(FloatToDecimal(value, precision, kNoDecimalLimit), precision, 0, fs);
      std::string out = r.Negative && !r.Digits.empty() ? "-" : "";
      out += IntegerDigits(r, format == ffNumber, fs);
      if (digits > 0) {
        out += fs.DecimalSeparator;
        for (int k = 0; k < digits; ++k) {
          int idx = r.Exponent + k;
          out += idx >= 0 && idx < static_cast<int>(r.Digits.size()) ? r.Digits[static_cast<size_t>(idx)] : '0';
        }
      }
      return out;
    }
  }
  return std::string();
}

std::string FloatToStr(long double value, const TFormatSettings& fs) {
  return FloatToStrF(value, ffGeneral, 15, 0, fs);
}

// ---- Number pictures ---------------------------------------------------------

namespace {

// Where the digit placeholders of one picture section stand.
struct SectionScan {
  int DigitCount = 0;    // "0" and "#" placeholders
  int DecimalIndex = 0;  // placeholders before the decimal point
  int FirstDigit = 0;    // integer positions from the first "0" on
  int LastDigit = 0;     // minus the fraction positions up to the last "0"
  bool Scientific = false;
  bool ThousandSep = false;
};

// Sections of a picture, split at ";" outside quotes.
std::vector<std::string_view> SplitSections(std::string_view f) {
  std::vector<std::string_view> out;
  size_t start = 0, i = 0;
  while (i < f.size()) {
    char c = f[i];
    if (c == '"' || c == '\'') {
      size_t close = f.find(c, i + 1);
      i = close == std::string_view::npos ? f.size() : close + 1;
    } else if (c == ';') {
      out.push_back(f.substr(start, i - start));
      start = ++i;
    } else {
      ++i;
    }
  }
  out.push_back(f.substr(start));
  return out;
}

SectionScan ScanSection(std::string_view s) {
  SectionScan r;
  int decimalIndex = -1;
  int firstDigit = 32767;
  int lastDigit = 0;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    switch (c) {
      case ',':
        r.ThousandSep = true;
        ++i;
        break;
      case '.':
        if (decimalIndex == -1) decimalIndex = r.DigitCount;
        ++i;
        break;
      case '"':
      case '\'': {
        size_t close = s.find(c, i + 1);
        i = close == std::string_view::npos ? s.size() : close + 1;
        break;
      }
      case 'e':
      case 'E':
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
          r.Scientific = true;
          ++i;
          while (i < s.size() && s[i] == '0') ++i;
        }
        break;
      case '#':
        ++r.DigitCount;
        ++i;
        break;
      case '0':
        if (r.DigitCount < firstDigit) firstDigit = r.DigitCount;
        ++r.DigitCount;
        lastDigit = r.DigitCount;
        ++i;
        break;
      default:
        ++i;
    }
  }
  if (decimalIndex == -1) decimalIndex = r.DigitCount;
  r.DecimalIndex = decimalIndex;
  r.LastDigit = decimalIndex - lastDigit;
  if (r.LastDigit > 0) r.LastDigit = 0;
  r.FirstDigit = decimalIndex - firstDigit;
  if (r.FirstDigit < 0) r.FirstDigit = 0;
  return r;
}

TFloatRec ConvertForSection(long double value, const SectionScan& scan) {
  if (scan.Scientific) return FloatToDecimal(value, scan.DigitCount, kNoDecimalLimit);
  return FloatToDecimal(value, 18, scan.DigitCount - scan.DecimalIndex);
}

// Writes the value's digits into the section's placeholders. DigitPlace
// counts the integer positions still to come (0: the next digit is the first
// of the fraction, which the decimal separator precedes; below 0: fraction).
class PictureWriter {
 public:
  PictureWriter(const SectionScan& scan, const TFloatRec& rec, const TFormatSettings& fs)
      : scan_(scan), rec_(rec), fs_(fs) {
    if (scan.Scientific) {
      digitPlace_ = scan.DecimalIndex;
      digitDelta_ = 0;
    } else {
      digitDelta_ = rec.Exponent - scan.DecimalIndex;
      digitPlace_ = digitDelta_ > 0 ? rec.Exponent : scan.DecimalIndex;
    }
  }

  std::string Write(std::string_view section, bool minus) {
    if (minus) out_ += '-';
    size_t i = 0;
    while (i < section.size()) {
      char c = section[i];
      switch (c) {
        case '#':
        case '0':
          PutFmtDigit();
          ++i;
          break;
        case '.':
        case ',':
          ++i;
          break;
        case '"':
        case '\'': {
          size_t close = section.find(c, i + 1);
          size_t end = close == std::string_view::npos ? section.size() : close;
          out_.append(section.substr(i + 1, end - i - 1));
          i = close == std::string_view::npos ? section.size() : close + 1;
          break;
        }
        case 'e':
        case 'E':
          if (i + 1 < section.size() && (section[i + 1] == '+' || section[i + 1] == '-')) {
            out_ += c;
            bool plus = section[i + 1] == '+';
            i += 2;
            int zeros = 0;
            while (i < section.size() && section[i] == '0') {
              ++zeros;
              ++i;
            }
            int exp = rec_.Digits.empty() ? 0 : rec_.Exponent - scan_.DecimalIndex;
            out_ += ExponentText(exp, zeros, plus);
          } else {
            out_ += c;
            ++i;
          }
          break;
        default:
          out_ += c;
          ++i;
      }
    }
    return out_;
  }

 private:
  void WriteDigit(char d) {
    if (digitPlace_ == 0) {
      out_ += fs_.DecimalSeparator;
      out_ += d;
      --digitPlace_;
    } else {
      out_ += d;
      --digitPlace_;
      if (scan_.ThousandSep && digitPlace_ > 1 && digitPlace_ % 3 == 0) out_ += fs_.ThousandSeparator;
    }
  }

  void AddDigit() {
    if (next_ < rec_.Digits.size()) {
      WriteDigit(rec_.Digits[next_++]);
    } else if (digitPlace_ <= scan_.LastDigit) {
      --digitPlace_;
    } else {
      WriteDigit('0');
    }
  }

  void PutFmtDigit() {
    if (digitDelta_ < 0) {
      ++digitDelta_;
      if (digitPlace_ <= scan_.FirstDigit)
        WriteDigit('0');
      else
        --digitPlace_;
    } else if (digitDelta_ == 0) {
      AddDigit();
    } else {
      // The value has more integer digits than the picture: all of them go
      // where the first placeholder stands.
      while (digitDelta_ > 0) {
        AddDigit();
        --digitDelta_;
      }
      AddDigit();
    }
  }

  const SectionScan& scan_;
  const TFloatRec& rec_;
  const TFormatSettings& fs_;
  std::string out_;
  size_t next_ = 0;
  int digitPlace_ = 0;
  int digitDelta_ = 0;
};

}  // namespace

std::string FormatFloat(const std::string& format, long double value, const TFormatSettings& fs) {
  if (format.empty()) return FloatToStr(value, fs);
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  std::vector<std::string_view> sections = SplitSections(format);
  if (sections.size() > 3) sections.resize(3);
  if (sections[0].empty()) return FloatToStr(value, fs);
  auto pick = [&](size_t want) -> size_t {
    return want < sections.size() && !sections[want].empty() ? want : 0;
  };
  const size_t want = value > 0 ? 0 : value < 0 ? 1 : 2;
  size_t used = pick(want);
  SectionScan scan = ScanSection(sections[used]);
  TFloatRec rec = ConvertForSection(value, scan);
  if (rec.Digits.empty() && want != 2) {
    // Rounded to zero: the zero section takes over, with the zero record.
    used = pick(2);
    scan = ScanSection(sections[used]);
  }
  PictureWriter writer(scan, rec, fs);
  return writer.Write(sections[used], rec.Negative && used == 0 && !rec.Digits.empty());
}

// ---- Date pictures -----------------------------------------------------------

namespace {

class DateWriter {
 public:
  DateWriter(TDateTime value, const TFormatSettings& fs) : value_(value), fs_(fs) {
    DecodeDate(value, year_, month_, day_);
    DecodeTime(value, hour_, minute_, second_, msec_);
  }

  void Append(std::string_view f) {
    // Pictures may name other pictures (ddddd, c, t); two levels at most, so
    // a picture that names itself cannot recurse without end.
    if (level_ >= 2) return;
    ++level_;
    char lastToken = ' ';
    bool use12Hour = false;
    size_t i = 0;
    while (i < f.size()) {
      const char starter = f[i++];
      char token = starter;
      if (token >= 'a' && token <= 'z') token = static_cast<char>(token - 32);
      if (token >= 'A' && token <= 'Z') {
        if (token == 'M' && lastToken == 'H') token = 'N';
        lastToken = token;
      }
      auto getCount = [&]() {
        int count = 1;
        while (i < f.size() && f[i] == starter) {
          ++i;
          ++count;
        }
        return count;
      };
      switch (token) {
        case 'Y': {
          int count = getCount();
          if (count <= 2)
            Number(year_ % 100, 2);
          else
            Number(year_, 4);
          break;
        }
        case 'M': {
          int count = getCount();
          if (count <= 2)
            Number(month_, count);
          else if (count == 3)
            Name(fs_.ShortMonthNames.data(), 12, month_ - 1);
          else
            Name(fs_.LongMonthNames.data(), 12, month_ - 1);
          break;
        }
        case 'D': {
          int count = getCount();
          if (count <= 2)
            Number(day_, count);
          else if (count == 3)
            Name(fs_.ShortDayNames.data(), 7, DayOfWeek(value_) - 1);
          else if (count == 4)
            Name(fs_.LongDayNames.data(), 7, DayOfWeek(value_) - 1);
          else if (count == 5)
            Append(fs_.ShortDateFormat);
          else
            Append(fs_.LongDateFormat);
          break;
        }
        case 'H': {
          int count = getCount();
          // The hour is on the 12-hour clock when an am/pm marker follows
          // before the next hour (quoted text does not count).
          bool quoted = false;
          for (size_t p = i; p < f.size(); ++p) {
            char c = f[p];
            if ((c == 'A' || c == 'a') && !quoted) {
              if (StartsNoCase(f, p, "AM/PM") || StartsNoCase(f, p, "A/P") || StartsNoCase(f, p, "AMPM"))
                use12Hour = true;
              break;
            }
            if (c == 'H' || c == 'h') break;
            if (c == '\'' || c == '"') quoted = !quoted;
          }
          int h = hour_;
          if (use12Hour) {
            if (h == 0)
              h = 12;
            else if (h > 12)
              h -= 12;
          }
          Number(h, count > 2 ? 2 : count);
          break;
        }
        case 'N': {
          int count = getCount();
          Number(minute_, count > 2 ? 2 : count);
          break;
        }
        case 'S': {
          int count = getCount();
          Number(second_, count > 2 ? 2 : count);
          break;
        }
        case 'Z': {
          int count = getCount();
          Number(msec_, count > 3 ? 3 : count);
          break;
        }
        case 'T': {
          int count = getCount();
          Append(count == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat);
          break;
        }
        case 'A': {
          size_t p = i - 1;
          if (StartsNoCase(f, p, "AM/PM")) {
            out_.append(f.substr(hour_ >= 12 ? p + 3 : p, 2));
            i += 4;
            use12Hour = true;
          } else if (StartsNoCase(f, p, "A/P")) {
            out_.append(f.substr(hour_ >= 12 ? p + 2 : p, 1));
            i += 2;
            use12Hour = true;
          } else if (StartsNoCase(f, p, "AMPM")) {
            out_ += hour_ < 12 ? fs_.TimeAMString : fs_.TimePMString;
            i += 3;
            use12Hour = true;
          } else if (StartsNoCase(f, p, "AAAA")) {
            Name(fs_.LongDayNames.data(), 7, DayOfWeek(value_) - 1);
            i += 3;
          } else if (StartsNoCase(f, p, "AAA")) {
            Name(fs_.ShortDayNames.data(), 7, DayOfWeek(value_) - 1);
            i += 2;
          } else {
            out_ += starter;
          }
          break;
        }
        case 'C':
          getCount();
          Append(fs_.ShortDateFormat);
          if (hour_ != 0 || minute_ != 0 || second_ != 0) {
            out_ += ' ';
            Append(fs_.LongTimeFormat);
          }
          break;
        case '/':
          out_ += fs_.DateSeparator;
          break;
        case ':':
          out_ += fs_.TimeSeparator;
          break;
        case '\'':
        case '"': {
          size_t close = f.find(starter, i);
          size_t end = close == std::string_view::npos ? f.size() : close;
          out_.append(f.substr(i, end - i));
          i = close == std::string_view::npos ? f.size() : close + 1;
          break;
        }
        default:
          out_ += starter;
      }
    }
    --level_;
  }

  const std::string& Text() const { return out_; }

 private:
  static bool StartsNoCase(std::string_view f, size_t p, std::string_view what) {
    if (p + what.size() > f.size()) return false;
    for (size_t k = 0; k < what.size(); ++k) {
      char c = f[p + k];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (c != what[k]) return false;
    }
    return true;
  }

  void Number(int v, int minDigits) {
    std::string d = std::to_string(v);
    if (static_cast<int>(d.size()) < minDigits) d.insert(0, static_cast<size_t>(minDigits) - d.size(), '0');
    out_ += d;
  }

  void Name(const std::string* names, int count, int index) {
    if (index >= 0 && index < count) out_ += names[index];
  }

  TDateTime value_;
  const TFormatSettings& fs_;
  uint16_t year_, month_, day_, hour_, minute_, second_, msec_;
  int level_ = 0;
  std::string out_;
};

}  // namespace

std::string FormatDateTime(const std::string& format, TDateTime value, const TFormatSettings& fs) {
  DateWriter w(value, fs);
  w.Append(format.empty() ? std::string_view("C") : std::string_view(format));
  return w.Text();
}
