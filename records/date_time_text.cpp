#include "records/date_time_text.h"

#include "records/number_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

namespace ostrel {

namespace {

// Values 0 to 99; each grid row with a time formats several of these.
std::string TwoDigits(int value) {
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// Writes value (0 to 10^digits - 1) as exactly `digits` decimal digits.
char* PutDigits(char* out, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + digits;
}

bool InRange(int value, int limit) {
    return value >= 0 && value < limit;
}

// "yyyy-mm-dd": a record field per record written, so the common years are
// written digit by digit; others as the general format writes them.
void AppendXmlDate(std::string& out, TDateTime value) {
    auto d = DecodeDate(value);
    char text[16];
    if (InRange(d.Year, 10000) && InRange(d.Month, 100) && InRange(d.Day, 100)) {
        char* end = PutDigits(text, d.Year, 4);
        *end++ = '-';
        end = PutDigits(end, d.Month, 2);
        *end++ = '-';
        end = PutDigits(end, d.Day, 2);
        out.append(text, end);
        return;
    }
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.Year, d.Month, d.Day);
    out.append(text);
}

// The XML forms always use ":" between time fields: a locale with another time
// separator would otherwise write times that no XML reader, this one
// included, can read back.
void AppendXmlTime(std::string& out, TDateTime value) {
    auto t = DecodeTime(value);
    char text[24];
    if (InRange(t.Hour, 100) && InRange(t.Minute, 100) && InRange(t.Second, 100) &&
        InRange(t.Millisecond, 1000)) {
        char* end = PutDigits(text, t.Hour, 2);
        *end++ = ':';
        end = PutDigits(end, t.Minute, 2);
        *end++ = ':';
        end = PutDigits(end, t.Second, 2);
        *end++ = '.';
        end = PutDigits(end, t.Millisecond, 3);
        *end++ = 'Z';
        out.append(text, end);
        return;
    }
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03dZ", t.Hour, t.Minute, t.Second,
                  t.Millisecond);
    out.append(text);
}

std::string LocaleDateTime(TDateTime value, const TLocaleSettings& locale) {
    auto d = DecodeDate(value);
    auto t = DecodeTime(value);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%c%02d%c%02d %02d%c%02d%c%02d", d.Year,
                  locale.DateSeparator, d.Month, locale.DateSeparator, d.Day, t.Hour,
                  locale.TimeSeparator, t.Minute, locale.TimeSeparator, t.Second);
    return text;
}

// The long time format: h/hh hours, n/nn minutes, s/ss seconds, zzz
// milliseconds, AMPM (12-hour clock with the locale's AM/PM texts), ":" the
// time separator; anything else literal.
std::string LocaleTime(TDateTime value, const TLocaleSettings& locale) {
    auto t = DecodeTime(value);
    const std::string& format = locale.LongTimeFormat;
    bool twelveHour = format.find("AMPM") != std::string::npos;
    int hour = twelveHour ? (t.Hour % 12 == 0 ? 12 : t.Hour % 12) : t.Hour;
    std::string out;
    for (size_t i = 0; i < format.size();) {
        auto starts = [&](std::string_view token) {
            return format.compare(i, token.size(), token) == 0;
        };
        if (starts("AMPM")) {
            out += t.Hour < 12 ? locale.TimeAMString : locale.TimePMString;
            i += 4;
        } else if (starts("hh")) {
            out += TwoDigits(hour);
            i += 2;
        } else if (starts("h")) {
            out += std::to_string(hour);
            i += 1;
        } else if (starts("nn")) {
            out += TwoDigits(t.Minute);
            i += 2;
        } else if (starts("n")) {
            out += std::to_string(t.Minute);
            i += 1;
        } else if (starts("ss")) {
            out += TwoDigits(t.Second);
            i += 2;
        } else if (starts("s")) {
            out += std::to_string(t.Second);
            i += 1;
        } else if (starts("zzz")) {
            char ms[8];
            std::snprintf(ms, sizeof ms, "%03d", t.Millisecond);
            out += ms;
            i += 3;
        } else if (format[i] == ':') {
            out += locale.TimeSeparator;
            i += 1;
        } else {
            out += format[i++];
        }
    }
    return out;
}

bool ParseDecimal(std::string_view text, int& value) {
    int32_t parsed = 0;
    if (!TextToInt32(text, parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

// "yyyy-mm-dd": year before the first "-", month up to the next, day the rest.
bool ParseXmlDate(std::string_view text, TDateTime& value) {
    size_t first = text.find('-');
    if (first == std::string_view::npos) {
        return false;
    }
    size_t second = text.find('-', first + 1);
    if (second == std::string_view::npos) {
        return false;
    }
    int year = 0, month = 0, day = 0;
    return ParseDecimal(text.substr(0, first), year) &&
           ParseDecimal(text.substr(first + 1, second - first - 1), month) &&
           ParseDecimal(text.substr(second + 1), day) && TryEncodeDate(year, month, day, value);
}

// "hh:mm:ss[.fff...]"; after the fraction's digits anything (such as "Z") is
// ignored; without a fraction the rest must be the seconds number.
bool ParseXmlTime(std::string_view text, TDateTime& value) {
    size_t first = text.find(':');
    if (first == std::string_view::npos) {
        return false;
    }
    size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos) {
        return false;
    }
    int hour = 0, minute = 0, seconds = 0, millisecond = 0;
    if (!ParseDecimal(text.substr(0, first), hour) ||
        !ParseDecimal(text.substr(first + 1, second - first - 1), minute)) {
        return false;
    }
    std::string_view rest = text.substr(second + 1);
    size_t dot = rest.find('.');
    if (!ParseDecimal(rest.substr(0, dot), seconds)) {
        return false;
    }
    if (dot != std::string_view::npos) {
        std::string_view fraction = rest.substr(dot + 1);
        for (size_t k = 0; k < 3; ++k) {
            millisecond *= 10;
            if (k < fraction.size() && std::isdigit(static_cast<unsigned char>(fraction[k]))) {
                millisecond += fraction[k] - '0';
            } else {
                fraction = fraction.substr(0, k);
            }
        }
    }
    return TryEncodeTime(hour, minute, seconds, millisecond, value);
}

TDateTime ParseXml(const std::string& text, TDateTimeKind kind) {
    TDateTime date = 0;
    TDateTime time = 0;
    switch (kind) {
    case TDateTimeKind::Date:
        return !text.empty() && ParseXmlDate(text, date) ? date : 0;
    case TDateTimeKind::Time:
        return !text.empty() && ParseXmlTime(text, time) ? time : 0;
    case TDateTimeKind::DateTime:
        break;
    }
    size_t t = text.find('T');
    std::string_view before = std::string_view(text).substr(0, t);
    if (before.find('-') == std::string_view::npos) {
        return !before.empty() && ParseXmlTime(before, time) ? time : 0;
    }
    if (t == std::string::npos || t + 1 == text.size()) {
        return ParseXmlDate(before, date) ? date : 0;
    }
    if (!ParseXmlDate(before, date) || !ParseXmlTime(std::string_view(text).substr(t + 1), time)) {
        return 0;
    }
    return date + time;
}

std::vector<std::string_view> SplitNumbers(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// A date in the locale's order (or year first when the first number has more
// than two digits, as the fixed "yyyy/mm/dd" pattern writes it).
bool ParseLocaleDate(std::string_view text, const TLocaleSettings& locale, TDateTime& value) {
    auto parts = SplitNumbers(text, locale.DateSeparator);
    if (parts.size() != 3) {
        return false;
    }
    int numbers[3];
    for (int k = 0; k < 3; ++k) {
        if (!ParseDecimal(parts[static_cast<size_t>(k)], numbers[k])) {
            return false;
        }
    }
    int year, month, day;
    if (parts[0].size() > 2) {
        year = numbers[0];
        month = numbers[1];
        day = numbers[2];
    } else {
        std::string order;
        for (char c : locale.ShortDateFormat) {
            char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if ((lower == 'd' || lower == 'm' || lower == 'y') &&
                order.find(lower) == std::string::npos) {
                order += lower;
            }
        }
        if (order.size() != 3) {
            order = "mdy";
        }
        const size_t yearAt = std::min<size_t>(order.find('y'), 2);
        year = numbers[yearAt];
        month = numbers[std::min<size_t>(order.find('m'), 2)];
        day = numbers[std::min<size_t>(order.find('d'), 2)];
        if (parts[yearAt].size() <= 2) {
            year += year < 50 ? 2000 : 1900;
        }
    }
    return TryEncodeDate(year, month, day, value);
}

// h[:n[:s[.zzz]]] with an optional AM/PM text after a blank.
bool ParseLocaleTime(std::string_view text, const TLocaleSettings& locale, TDateTime& value) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    int pmShift = -1;
    for (const auto& [marker, shift] : {std::pair{std::string_view(locale.TimeAMString), 0},
                                        std::pair{std::string_view(locale.TimePMString), 12}}) {
        if (!marker.empty() && text.size() > marker.size() && text.ends_with(marker)) {
            text.remove_suffix(marker.size());
            pmShift = shift;
            break;
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    auto parts = SplitNumbers(text, locale.TimeSeparator);
    if (parts.empty() || parts.size() > 3) {
        return false;
    }
    int fields[3] = {0, 0, 0};
    int millisecond = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        std::string_view part = parts[k];
        if (k == parts.size() - 1 && k == 2) {
            size_t dot = part.find(locale.DecimalSeparator);
            if (dot != std::string_view::npos) {
                if (!ParseDecimal(part.substr(dot + 1), millisecond)) {
                    return false;
                }
                part = part.substr(0, dot);
            }
        }
        if (!ParseDecimal(part, fields[k])) {
            return false;
        }
    }
    if (pmShift >= 0) {
        if (fields[0] < 1 || fields[0] > 12) {
            return false;
        }
        fields[0] = fields[0] % 12 + pmShift;
    }
    return TryEncodeTime(fields[0], fields[1], fields[2], millisecond, value);
}

TDateTime ParseLocale(const std::string& text, TDateTimeKind kind, const TLocaleSettings& locale) {
    std::string_view view(text);
    while (!view.empty() && view.front() == ' ') {
        view.remove_prefix(1);
    }
    TDateTime date = 0;
    TDateTime time = 0;
    if (kind == TDateTimeKind::Time) {
        return ParseLocaleTime(view, locale, time) ? time : 0;
    }
    size_t blank = view.find(' ');
    if (!ParseLocaleDate(view.substr(0, blank), locale, date)) {
        return 0;
    }
    if (blank == std::string_view::npos) {
        return date;
    }
    return ParseLocaleTime(view.substr(blank + 1), locale, time) ? date + time : 0;
}

} // namespace

std::string FormatDateTimeText(TDateTimeKind kind, TDateTime value, bool xmlFormat,
                               const TLocaleSettings& locale) {
    if (xmlFormat) {
        std::string text;
        if (kind != TDateTimeKind::Time) {
            AppendXmlDate(text, value);
        }
        if (kind == TDateTimeKind::DateTime) {
            text.push_back('T');
        }
        if (kind != TDateTimeKind::Date) {
            AppendXmlTime(text, value);
        }
        return text;
    }
    return kind == TDateTimeKind::Time ? LocaleTime(value, locale) : LocaleDateTime(value, locale);
}

TDateTime ParseDateTimeText(const std::string& text, TDateTimeKind kind, bool xmlFormat,
                            const TLocaleSettings& locale) {
    return xmlFormat ? ParseXml(text, kind) : ParseLocale(text, kind, locale);
}

} // namespace ostrel
