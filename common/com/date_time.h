// TDateTime: the 8-byte day count from 30 December 1899; the fraction is the
// time of day. 0 stands for "no date".
#pragma once

#include <cstdint>

namespace ostrel {

using TDateTime = double;

inline constexpr double kMillisecondsPerDay = 86400000.0;

struct TDateParts {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

struct TTimeParts {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

bool IsValidDate(int year, int month, int day);
bool IsValidTime(int hour, int minute, int second, int millisecond);

// False, leaving value untouched, for an invalid date (years 1..9999).
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
// False for hours outside 0..23, minutes/seconds outside 0..59, ms outside 0..999.
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value);

// Date part: whole days (truncated toward zero) from 1899-12-30.
TDateParts DecodeDate(TDateTime value);
// Time part: the fraction of the day, rounded to the nearest millisecond; a
// negative value's time is taken from its absolute fraction.
TTimeParts DecodeTime(TDateTime value);

// Day count of a date (proleptic Gregorian), relative to 1899-12-30.
int64_t DaysFromCivil(int year, int month, int day);

} // namespace ostrel
