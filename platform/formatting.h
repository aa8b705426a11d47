// Number and date/time text as the runtime formats them: locale settings
// (separators, month and day names, date and time pictures), number pictures
// ("#,##0.00"), the general, fixed and number float forms, and date pictures
// ("dd.mm.yyyy hh:nn:ss").
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/datetime.h"

// The locale's conventions for numbers, dates and times. Separators are UTF-8
// texts (a locale may use a multi-byte separator such as a narrow no-break
// space). Date and time pictures use the syntax of FormatDateTime, with "/"
// and ":" standing for DateSeparator and TimeSeparator.
struct TFormatSettings {
  std::string DecimalSeparator = ".";
  std::string ThousandSeparator = ",";
  std::string DateSeparator = "/";
  std::string TimeSeparator = ":";
  std::string ShortDateFormat = "m/d/yyyy";
  std::string LongDateFormat = "dddd, mmmm d, yyyy";
  std::string ShortTimeFormat = "h:nn AMPM";
  std::string LongTimeFormat = "h:nn:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  // Index 0 is January; day names start with Sunday.
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
};

// The settings of the C locale as Windows would give them for English (US).
TFormatSettings DefaultFormatSettings();
// The settings of the current C locale (call setlocale(LC_ALL, "") first);
// where the locale is "C"/"POSIX" or leaves a value empty, the value of
// DefaultFormatSettings is used.
TFormatSettings LocaleFormatSettings();

// The process-wide settings that the formatting functions use when no
// settings are passed. Holds DefaultFormatSettings until
// StartupFormatSettings fills it from the locale. Single-threaded use: code
// that changes a field for a while (a per-placeholder decimal separator)
// restores it afterwards.
extern TFormatSettings FormatSettings;
// Fills FormatSettings from the locale (after setlocale(LC_ALL, "")), then
// sets LC_NUMERIC back to "C" so that printf and strtod stay
// locale-independent for file formats and libraries.
void StartupFormatSettings();

// A value converted to decimal digits: value = 0.Digits x 10^Exponent.
// Digits holds no trailing zeros and is empty for zero. Special is set for
// infinities and NaN (Digits then "INF" or "NAN").
struct TFloatRec {
  int Exponent = 0;
  bool Negative = false;
  bool Special = false;
  std::string Digits;
};
// The runtime's conversion: the value's first 18 significant digits, then
// rounded to at most `precision` (1..18) significant digits and, unless
// `decimals` is kNoDecimalLimit, to `decimals` digits after the decimal
// point, with halves away from zero.
constexpr int kNoDecimalLimit = 9999;
TFloatRec FloatToDecimal(long double value, int precision, int decimals);

// Number pictures: up to three sections separated by ";" for positive,
// negative and zero values (an empty or missing section falls back to the
// first; a value that rounds to zero uses the zero section). In a section:
// "0" a digit always printed, "#" a digit printed when significant, the first
// "." the decimal separator's place, "," anywhere thousands separators,
// "E+" "E-" "e+" "e-" followed by "0"s scientific notation, text in double or
// single quotes copied without the quotes, every other character copied.
// The minus sign precedes the text of the first section; the negative
// section prints none of its own. An empty picture gives FloatToStr.
std::string FormatFloat(const std::string& format, long double value,
                        const TFormatSettings& settings = FormatSettings);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };
// ffGeneral: shortest text with `precision` significant digits, scientific
// ("1.5E20", "1E-5") when the exponent exceeds the precision or the value is
// below 0.0001; `digits` is the least number of exponent digits (0..4).
// ffExponent: "d.dddE+dd" with `precision` digits and at least `digits`
// exponent digits. ffFixed: `digits` decimals. ffNumber: as ffFixed with
// thousands separators. ffFixed and ffNumber switch to the scientific general
// form when the value has more than `precision` integer digits.
std::string FloatToStrF(long double value, TFloatFormat format, int precision, int digits,
                        const TFormatSettings& settings = FormatSettings);
// General form with 15 significant digits.
std::string FloatToStr(long double value, const TFormatSettings& settings = FormatSettings);

// Date pictures; letters in either case, repeated letters counted only when
// written in the same case: d dd (day), ddd dddd (day names), ddddd dddddd
// (short and long date), m mm (month; minutes right after an h or hh),
// mmm mmmm (month names), yy yyyy, h hh, n nn, s ss, z zzz (milliseconds),
// t tt (short and long time), c (short date, then long time unless midnight),
// am/pm a/p ampm (12-hour clock), "/" and ":" (the separators), quoted text.
// An empty picture means "c".
std::string FormatDateTime(const std::string& format, TDateTime value,
                           const TFormatSettings& settings = FormatSettings);
