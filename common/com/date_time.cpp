/*
 * Converts between calendar dates and times and TDateTime, a double whose whole part counts days
 * and whose fraction is the part of a day elapsed. Encoding checks its parts and returns false
 * rather than produce a value. Decoding always gives parts, with dates going through
 * CivilFromDays.
 */
#include "common/com/date_time.h"

#include <cmath>

namespace ostrel {

namespace {
// Days from 1970-01-01 to 1899-12-30.
constexpr int64_t kEpochOffset = -25569;

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // This is only reached with a month from 1 to 12, because IsValidDate checks the month before
    // calling it.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Howard Hinnant's civil-from-days over days since 1970-01-01.
TDateParts CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}
} // namespace

int64_t DaysFromCivil(int year, int month, int day) {
    // January and February count as months of the year before, so a leap day ends a counted year.
    // CivilFromDays undoes this with y + (m <= 2).
    int64_t y = year - (month <= 2);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Subtracting kEpochOffset turns the civil day count into TDateTime days, and DecodeDate adds
    // it back before calling CivilFromDays.
    return era * 146097 + doe - 719468 - kEpochOffset;
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

bool IsValidTime(int hour, int minute, int second, int millisecond) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           millisecond >= 0 && millisecond < 1000;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
    if (!IsValidDate(year, month, day)) {
        return false;
    }
    value = static_cast<double>(DaysFromCivil(year, month, day));
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& value) {
    if (!IsValidTime(hour, minute, second, millisecond)) {
        return false;
    }
    value = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / kMillisecondsPerDay;
    return true;
}

TDateParts DecodeDate(TDateTime value) {
    return CivilFromDays(static_cast<int64_t>(std::trunc(value)) + kEpochOffset);
}

TTimeParts DecodeTime(TDateTime value) {
    // For a negative value such as -1.25, trunc gives day -1 and fabs gives the fraction 0.25, so
    // the time reads the same as for 1.25.
    double fraction = std::fabs(value - std::trunc(value));
    auto ms = static_cast<int64_t>(std::llround(fraction * kMillisecondsPerDay));
    // A fraction just below one can round up to a whole day. Clamping to the last millisecond
    // keeps Hour below 24.
    if (ms >= static_cast<int64_t>(kMillisecondsPerDay)) {
        ms = static_cast<int64_t>(kMillisecondsPerDay) - 1;
    }
    TTimeParts t;
    // For example, 3,723,004 ms gives Millisecond 4, then 3,723 s gives Second 3, then 62 min
    // gives Minute 2 and Hour 1.
    t.Millisecond = static_cast<int>(ms % 1000);
    ms /= 1000;
    t.Second = static_cast<int>(ms % 60);
    ms /= 60;
    t.Minute = static_cast<int>(ms % 60);
    t.Hour = static_cast<int>(ms / 60);
    return t;
}

} // namespace ostrel
