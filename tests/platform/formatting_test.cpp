#include "platform/formatting.h"
#include "platform/sysutils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace formatting_test {

namespace {

TFormatSettings English() { return DefaultFormatSettings(); }

TFormatSettings German() {
  TFormatSettings fs;
  fs.DecimalSeparator = ",";
  fs.ThousandSeparator = ".";
  fs.DateSeparator = ".";
  fs.ShortDateFormat = "dd/mm/yyyy";
  fs.LongTimeFormat = "hh:nn:ss";
  return fs;
}

struct FloatCase {
  const char* format;
  double value;
  const char* text;
};

}  // namespace

TEST(FormatFloat, PicturesAsTheRuntimePrintsThem) {
  const FloatCase cases[] = {
      // Rounding: halves away from zero on the value's 18 significant digits.
      {"0.00", 1.235, "1.24"},            // 1.23500000000000009...
      {"0.00", 2.675, "2.67"},            // 2.67499999999999982...
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0", 0.5, "1"},
      {"#,##0", 999.5, "1,000"},
      {"0.0", 9.96, "10.0"},
      // Digit placeholders.
      {"00.0", 5, "05.0"},
      {"#.##", 0.05, ".05"},
      {"#.##", 0, ""},
      {"0.###", 1.5, "1.5"},
      {"##0.######", 48.1234567, "48.123457"},
      {"#", 1234567, "1234567"},
      {"0.0", 1e20, "100000000000000000000.0"},
      {"0.", 5, "5"},
      // Thousands separators wherever a "," stands.
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -1234567.891, "-1,234,567.89"},
      {"###,###,### \"pixels\"", 3072, "3,072 pixels"},
      {"###,###,###.##", 1234, "1,234"},
      // Literals.
      {"\"f/\"###,###,###.##", 2.8, "f/2.8"},
      {"V#.00", 2.2, "V2.20"},
      {"'abc'0", -5, "-abc5"},
      {"0 \"m\"", 3, "3 m"},
      {"0\"a;b\"", 1, "1a;b"},
      // Sections.
      {"0.00;(0.00)", -1.5, "(1.50)"},
      {"0.00;(0.00);'zero'", 0, "zero"},
      {"0.00;(0.00);'zero'", -0.001, "zero"},
      {"0.00;(0.00);'zero'", 0.004, "zero"},
      {"0;;'z'", -3, "-3"},
      {"0", -0.4, "0"},
      {"0;-0;0.00", 0.001, "0.00"},
      // Scientific notation.
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.00E+00", 0.000123, "1.23E-04"},
      {"0.0E-0", 1234.5, "1.2E3"},
      {"0.00E+00", 0, "0.00E+00"},
      {"0.00e+00", -1234.5, "-1.23e+03"},
      {"#.##E+0", 0.000123, "1.23E-4"},
      // No picture: the general form.
      {"", 1.5, "1.5"},
      {";(0)", 2, "2"},
  };
  const TFormatSettings fs = English();
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.format, c.value, fs), c.text) << c.format << " " << c.value;
}

TEST(FormatFloat, UsesTheSettingsSeparators) {
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, German()), "1.234,50");
  EXPECT_EQ(FormatFloat("\"f/\"###,###,###.##", 2.8, German()), "f/2,8");
  TFormatSettings narrow = German();
  narrow.ThousandSeparator = "\u202F";  // multi-byte separators are texts
  EXPECT_EQ(FormatFloat("#,##0", 1234567, narrow), "1\u202F234\u202F567");
}

TEST(FormatFloat, SpecialValues) {
  EXPECT_EQ(FormatFloat("0.00", __builtin_inf(), English()), "INF");
  EXPECT_EQ(FormatFloat("0.00", -__builtin_inf(), English()), "-INF");
  EXPECT_EQ(FormatFloat("0.00", __builtin_nan(""), English()), "NAN");
}

TEST(FloatToStr, GeneralFormWith15Digits) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {1.5, "1.5"},        {0.1, "0.1"},          {100, "100"},        {-2.5, "-2.5"},
      {0, "0"},            {-0.0, "0"},           {1e20, "1E20"},      {1.5e-10, "1.5E-10"},
      {0.0001, "0.0001"},  {0.00001, "1E-5"},     {1e15, "1E15"},      {123456789012345.0, "123456789012345"},
      {1.0 / 3, "0.333333333333333"},             {2.0 / 3, "0.666666666666667"},
      {0.1 + 0.2, "0.3"},  {1234.5678, "1234.5678"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value, English()), c.text) << c.text;
  EXPECT_EQ(FloatToStr(2.5, German()), "2,5");
}

TEST(FloatToStrF, FixedNumberExponentForms) {
  const TFormatSettings en = English();
  EXPECT_EQ(FloatToStrF(1234567.891, ffFixed, 15, 2, en), "1234567.89");
  EXPECT_EQ(FloatToStrF(1234567.891, ffNumber, 15, 2, en), "1,234,567.89");
  EXPECT_EQ(FloatToStrF(1234567.891, ffNumber, 15, 2, German()), "1.234.567,89");
  EXPECT_EQ(FloatToStrF(0.5, ffFixed, 15, 0, en), "1");
  EXPECT_EQ(FloatToStrF(-0.001, ffFixed, 15, 2, en), "0.00");
  EXPECT_EQ(FloatToStrF(0.05, ffFixed, 15, 3, en), "0.050");
  EXPECT_EQ(FloatToStrF(999.999, ffNumber, 15, 2, en), "1,000.00");
  EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 4, 2, en), "1.235E+03");
  EXPECT_EQ(FloatToStrF(-0.000123, ffExponent, 3, 0, en), "-1.23E-4");
  EXPECT_EQ(FloatToStrF(0, ffExponent, 3, 2, en), "0.00E+00");
  EXPECT_EQ(FloatToStrF(1.5e20, ffFixed, 15, 2, en), "1.5E20");
  EXPECT_EQ(FloatToStrF(1.25, ffGeneral, 2, 0, en), "1.3");
}

TEST(FloatToDecimal, DigitsAndExponent) {
  TFloatRec r = FloatToDecimal(1234.5, 18, kNoDecimalLimit);
  EXPECT_EQ(r.Digits, "12345");
  EXPECT_EQ(r.Exponent, 4);
  r = FloatToDecimal(0.0049, 18, 2);
  EXPECT_TRUE(r.Digits.empty());
  r = FloatToDecimal(0.005, 18, 2);
  EXPECT_EQ(r.Digits, "1");
  EXPECT_EQ(r.Exponent, -1);
  r = FloatToDecimal(-99.96, 18, 1);
  EXPECT_EQ(r.Digits, "1");
  EXPECT_EQ(r.Exponent, 3);
  EXPECT_TRUE(r.Negative);
}

// ---- Dates -------------------------------------------------------------------

TEST(DateTime, EncodeDecodeRoundTrip) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
  EXPECT_THROW(EncodeDate(1900, 2, 29), EConvertError);
  EXPECT_THROW(EncodeDate(2007, 13, 1), EConvertError);
  EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);

  // Every 7th day of the calendar decodes to the date it was made from.
  for (double d = EncodeDate(1, 1, 1); d <= EncodeDate(9999, 12, 31); d += 7) {
    uint16_t y, m, day;
    DecodeDate(d, y, m, day);
    TDateTime back;
    ASSERT_TRUE(TryEncodeDate(y, m, day, back)) << d;
    ASSERT_EQ(back, d);
  }
  uint16_t y, m, d;
  DecodeDate(EncodeDate(9999, 12, 31), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 99991231);
  DecodeDate(1e12, y, m, d);
  EXPECT_EQ(y, 0);
  DecodeDate(__builtin_nan(""), y, m, d);
  EXPECT_EQ(y, 0);
}

TEST(DateTime, TimeOfDayAndWeekday) {
  uint16_t h, n, s, ms;
  DecodeTime(EncodeTime(14, 3, 22, 5), h, n, s, ms);
  EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 140322005);
  // Negative values: the fraction counts forward from midnight.
  uint16_t y, m, d;
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(DayOfWeek(EncodeDate(2007, 8, 15)), 4);  // Wednesday
  EXPECT_EQ(DayOfWeek(EncodeDate(1900, 1, 1)), 2);   // Monday
  EXPECT_EQ(DayOfWeek(EncodeDate(1, 1, 1)), 2);
}

TEST(FormatDateTime, PicturesAsTheRuntimePrintsThem) {
  const TDateTime t = EncodeDate(2007, 8, 15) + EncodeTime(14, 3, 22, 5);
  struct Case {
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      {"YYYY-MM-DD HH:NN:SS", "2007-08-15 14:03:22"},
      {"DD.MM.YYYY HH:NN:SS", "15.08.2007 14:03:22"},
      {"dd.mm.yyyy", "15.08.2007"},
      {"d/m/yy", "15/8/07"},
      {"y yyy", "07 2007"},
      {"ddd dddd", "Wed Wednesday"},
      {"mmm mmmm", "Aug August"},
      {"hh:mm", "14:03"},
      {"h mm", "14 03"},
      {"mm hh", "08 14"},
      {"h:mm am/pm", "2:03 pm"},
      {"h:mm AM/PM", "2:03 PM"},
      {"h a/p", "2 p"},
      {"hh ampm", "02 PM"},
      {"hh 'am/pm' hh", "14 am/pm 14"},
      {"z zz zzz", "5 05 005"},
      {"n:s", "3:22"},
      {"c", "8/15/2007 2:03:22 PM"},
      {"", "8/15/2007 2:03:22 PM"},
      {"ddddd", "8/15/2007"},
      {"dddddd", "Wednesday, August 15, 2007"},
      {"t", "2:03 PM"},
      {"tt", "2:03:22 PM"},
      {"'Datum:' dd", "Datum: 15"},
      {"\"hh\"hh", "hh14"},
      {"aaa aaaa", "Wed Wednesday"},
      {"x#q", "x#q"},
  };
  const TFormatSettings en = English();
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, t, en), c.text) << c.format;
}

TEST(FormatDateTime, SeparatorsNamesAndEdges) {
  const TDateTime t = EncodeDate(2007, 8, 15) + EncodeTime(14, 3, 22, 5);
  TFormatSettings de = German();
  de.LongMonthNames[7] = "August";
  de.ShortDayNames[3] = "Mi";
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", t, de), "15.08.2007 14:03");
  EXPECT_EQ(FormatDateTime("ddd", t, de), "Mi");
  EXPECT_EQ(FormatDateTime("c", t, de), "15.08.2007 14:03:22");
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2007, 8, 15), de), "15.08.2007");
  EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(0, 30, 0, 0), English()), "12:30 am");
  EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(12, 30, 0, 0), English()), "12:30 pm");
  // One millisecond rounding decides the day.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", EncodeDate(2007, 12, 31) + 0.99999999999, English()),
            "2008-01-01 00:00:00.000");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25, English()), "1899-12-29 06:00");
  // A picture that names itself stops after two levels.
  TFormatSettings loop = English();
  loop.ShortDateFormat = "ddddd|";
  EXPECT_EQ(FormatDateTime("ddddd", t, loop), "|");
}

TEST(FormatSettings, CLocaleGivesTheWindowsLikeDefaults) {
  std::string saved = setlocale(LC_ALL, nullptr);
  setlocale(LC_ALL, "C");
  TFormatSettings fs = LocaleFormatSettings();
  setlocale(LC_ALL, saved.c_str());
  TFormatSettings def = DefaultFormatSettings();
  EXPECT_EQ(fs.DecimalSeparator, ".");
  EXPECT_EQ(fs.ThousandSeparator, ",");
  EXPECT_EQ(fs.DateSeparator, "/");
  EXPECT_EQ(fs.TimeSeparator, ":");
  EXPECT_EQ(fs.LongMonthNames, def.LongMonthNames);
  EXPECT_EQ(fs.ShortDayNames[0], "Sun");
}

TEST(FormatSettings, GermanLocaleWhenInstalled) {
  std::string saved = setlocale(LC_ALL, nullptr);
  if (!setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not installed";
  TFormatSettings fs = LocaleFormatSettings();
  // The C library writes "," now; the runtime's own conversions must not care.
  EXPECT_EQ(FormatFixed(1.25L, 1), "1.3");
  EXPECT_EQ(FormatFloat("0.00", 1.5, English()), "1.50");
  setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(fs.DecimalSeparator, ",");
  EXPECT_EQ(fs.ThousandSeparator, ".");
  EXPECT_EQ(fs.DateSeparator, ".");
  EXPECT_EQ(fs.ShortDateFormat, "dd/mm/yyyy");
  EXPECT_EQ(fs.LongMonthNames[2], "März");
}

TEST(FormatSettings, StartupFillsTheGlobalAndKeepsCNumbers) {
  std::string saved = setlocale(LC_ALL, nullptr);
  setlocale(LC_ALL, "C");
  FormatSettings.DecimalSeparator = "#";
  StartupFormatSettings();
  EXPECT_EQ(FormatSettings.DecimalSeparator, ".");
  EXPECT_STREQ(setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_EQ(FloatToStr(2.5), "2.5");  // the global settings by default
  setlocale(LC_ALL, saved.c_str());
  FormatSettings = DefaultFormatSettings();
}

}  // namespace formatting_test
