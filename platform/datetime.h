// Calendar dates and times as the runtime keeps them: a double counting days
// since 1899-12-30 00:00, the fraction being the time of day. Dates before
// that day are negative; their fraction still counts forward from midnight
// (-1.25 is 1899-12-29 06:00).
#pragma once

#include <cstdint>

using TDateTime = double;

// Days from 0001-01-01 (day 1) to 1899-12-30.
constexpr int32_t DateDelta = 693594;
constexpr int32_t MSecsPerDay = 24 * 60 * 60 * 1000;

// A date/time split into whole days since 0001-01-01 (day 1) and
// milliseconds since midnight. Date is 0 for values outside the calendar.
struct TTimeStamp {
  int32_t Time = 0;
  int32_t Date = 0;
};

// Rounds to the millisecond once, so that date and time of day agree
// (23:59:59.9996 belongs to the next day).
TTimeStamp DateTimeToTimeStamp(TDateTime value);

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

// Valid ranges: year 1..9999, month 1..12, day 1..days of the month; hour
// 0..23, minute and second 0..59, millisecond 0..999. The Encode forms raise
// EConvertError on invalid arguments.
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& value);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);

// Values outside 0001-01-01 .. 9999-12-31 (and NaN) decode to zeros.
void DecodeDate(TDateTime value, uint16_t& year, uint16_t& month, uint16_t& day);
void DecodeTime(TDateTime value, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& msec);
// 1 = Sunday .. 7 = Saturday; 0 for values outside the calendar.
int DayOfWeek(TDateTime value);

// Local date and time of the clock.
TDateTime Now();
// Local date and time of a POSIX time (seconds since 1970 UTC).
TDateTime UnixToLocalDateTime(int64_t seconds, int32_t nanoseconds = 0);
