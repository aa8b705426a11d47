#include "platform/datetime.h"

#include <cmath>
#include <ctime>

#include "platform/sysutils.h"

namespace {

constexpr int kCumulativeDays[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// Largest day number of the calendar (9999-12-31) as a TDateTime.
constexpr double kMaxDateTime = 2958466.0;

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  int leap = IsLeapYear(year) ? 1 : 0;
  return kCumulativeDays[leap][month] - kCumulativeDays[leap][month - 1];
}

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  TTimeStamp ts;
  if (!std::isfinite(value) || std::fabs(value) > kMaxDateTime + 1) return ts;
  // Nearest millisecond, exact halves to even (the FPU's rounding).
  int64_t ms = Round(static_cast<long double>(value) * MSecsPerDay);
  int64_t absMs = ms < 0 ? -ms : ms;
  int64_t days = absMs / MSecsPerDay;
  ts.Time = static_cast<int32_t>(absMs % MSecsPerDay);
  ts.Date = static_cast<int32_t>((ms < 0 ? -days : days) + DateDelta);
  return ts;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInAMonth(year, month)) return false;
  int64_t y = year - 1;
  int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + kCumulativeDays[IsLeapYear(year) ? 1 : 0][month - 1] + day;
  value = static_cast<double>(days - DateDelta);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    return false;
  value = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime v;
  if (!TryEncodeDate(year, month, day, v)) throw EConvertError("Invalid argument to date encode");
  return v;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  TDateTime v;
  if (!TryEncodeTime(hour, minute, second, msec, v)) throw EConvertError("Invalid argument to time encode");
  return v;
}

void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day) {
  year = month = day = 0;
  TTimeStamp ts = DateTimeToTimeStamp(value);
  if (ts.Date <= 0) return;
  // Day number 1 is 0001-01-01; walk the 400-, 100-, 4- and 1-year cycles.
  int32_t t = ts.Date - 1;
  int y = 1;
  y += 400 * (t / 146097);
  t %= 146097;
  int c = t / 36524;
  if (c == 4) c = 3;  // last day of a 400-year cycle
  y += 100 * c;
  t -= c * 36524;
  y += 4 * (t / 1461);
  t %= 1461;
  int k = t / 365;
  if (k == 4) k = 3;  // last day of a 4-year cycle
  y += k;
  t -= k * 365;
  if (y > 9999) return;
  int leap = IsLeapYear(y) ? 1 : 0;
  int m = 1;
  while (m < 12 && t >= kCumulativeDays[leap][m]) ++m;
  year = static_cast<uint16_t>(y);
  month = static_cast<uint16_t>(m);
  day = static_cast<uint16_t>(t - kCumulativeDays[leap][m - 1] + 1);
}

void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& msec) {
  TTimeStamp ts = DateTimeToTimeStamp(value);
  int32_t t = ts.Time;
  msec = static_cast<uint16_t>(t % 1000);
  t /= 1000;
  second = static_cast<uint16_t>(t % 60);
  t /= 60;
  minute = static_cast<uint16_t>(t % 60);
  hour = static_cast<uint16_t>(t / 60);
}

int DayOfWeek(TDateTime value) {
  TTimeStamp ts = DateTimeToTimeStamp(value);
  if (ts.Date <= 0) return 0;
  // Day 1 (0001-01-01) was a Monday.
  return ts.Date % 7 + 1;
}

TDateTime UnixToLocalDateTime(int64_t seconds, int32_t nanoseconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm lt {};
  if (!localtime_r(&t, &lt)) return 0;
  TDateTime d = 0, tod = 0;
  if (!TryEncodeDate(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, d)) return 0;
  int sec = lt.tm_sec > 59 ? 59 : lt.tm_sec;  // leap second
  TryEncodeTime(lt.tm_hour, lt.tm_min, sec, nanoseconds / 1000000, tod);
  return d + tod;
}

TDateTime Now() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  return UnixToLocalDateTime(ts.tv_sec, static_cast<int32_t>(ts.tv_nsec));
}
