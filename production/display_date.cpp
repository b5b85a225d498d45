#include "production/display_date.h"

#include "records/date_time_text.h"

#include <cctype>

namespace ostrel {

namespace {
// The number's decimal digits, padded with zeros to width. A grid of
// thousands of result rows formats a date per row, so this avoids printf.
void AppendDigits(std::string& out, int value, size_t width) {
    char digits[12];
    size_t n = 0;
    unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) {
        out += '-';
    }
    out.append(width > n ? width - n : 0, '0');
    while (n > 0) {
        out += digits[--n];
    }
}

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
        if (c == 'd') {
            AppendDigits(out, date.Day, run >= 2 ? 2 : 1);
        } else if (c == 'm') {
            AppendDigits(out, date.Month, run >= 2 ? 2 : 1);
        } else if (c == 'y') {
            AppendDigits(out, run <= 2 ? date.Year % 100 : date.Year, run <= 2 ? 2 : 4);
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
