#include "production/display_date.h"

#include "records/date_time_text.h"

#include <cctype>
#include <cstdio>

namespace ostrel {

namespace {
// The short date pattern: d/dd day, m/mm month, yy/yyyy year; the locale's
// date separator stands for any other punctuation.
std::string ShortDate(TDateTime value, const TLocaleSettings& locale) {
    TDateParts date = DecodeDate(value);
    const std::string& format = locale.ShortDateFormat;
    std::string out;
    for (size_t i = 0; i < format.size();) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
        size_t run = 1;
        while (i + run < format.size() &&
               std::tolower(static_cast<unsigned char>(format[i + run])) == c) {
            ++run;
        }
        char digits[16];
        if (c == 'd') {
            std::snprintf(digits, sizeof digits, run >= 2 ? "%02d" : "%d", date.Day);
            out += digits;
        } else if (c == 'm') {
            std::snprintf(digits, sizeof digits, run >= 2 ? "%02d" : "%d", date.Month);
            out += digits;
        } else if (c == 'y') {
            if (run <= 2) {
                std::snprintf(digits, sizeof digits, "%02d", date.Year % 100);
            } else {
                std::snprintf(digits, sizeof digits, "%04d", date.Year);
            }
            out += digits;
        } else if (std::ispunct(static_cast<unsigned char>(c))) {
            out.append(run, locale.DateSeparator);
        } else {
            out.append(format, i, run);
        }
        i += run;
    }
    return out;
}
} // namespace

std::string DisplayDateTime(TDateTime value, const TLocaleSettings& locale) {
    std::string text = ShortDate(value, locale);
    TTimeParts time = DecodeTime(value);
    if (time.Hour == 0 && time.Minute == 0 && time.Second == 0 && time.Millisecond == 0) {
        return text;
    }
    return text + " " + FormatDateTimeText(TDateTimeKind::Time, value, /*xmlFormat=*/false, locale);
}

} // namespace ostrel
