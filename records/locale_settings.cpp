#include "records/locale_settings.h"

#include <cstring>
#include <langinfo.h>

namespace ostrel {

namespace {
TLocaleSettings& DefaultSettings() {
    static TLocaleSettings settings = TLocaleSettings::FromProcessLocale();
    return settings;
}

// The first character of a strftime pattern that is neither a conversion
// nor a letter: the separator between its fields.
char SeparatorOf(const char* pattern, char fallback) {
    for (const char* p = pattern; *p; ++p) {
        if (*p == '%') {
            if (p[1] != 0) {
                ++p;
            }
            continue;
        }
        if (std::strchr(" \t", *p) == nullptr) {
            return *p;
        }
    }
    return fallback;
}
} // namespace

TLocaleSettings TLocaleSettings::FromProcessLocale() {
    TLocaleSettings settings;
    if (const char* radix = nl_langinfo(RADIXCHAR); radix && radix[0] && !radix[1]) {
        settings.DecimalSeparator = radix[0];
    }
    if (const char* date = nl_langinfo(D_FMT); date && date[0]) {
        settings.DateSeparator = SeparatorOf(date, '/');
        std::string order;
        for (const char* p = date; *p; ++p) {
            if (*p != '%' || !p[1]) {
                continue;
            }
            char c = *++p;
            if (c == 'd' || c == 'e') {
                order += order.empty() ? "dd" : std::string(1, settings.DateSeparator) + "dd";
            } else if (c == 'm') {
                order += order.empty() ? "mm" : std::string(1, settings.DateSeparator) + "mm";
            } else if (c == 'y' || c == 'Y') {
                order += order.empty() ? "yyyy" : std::string(1, settings.DateSeparator) + "yyyy";
            } else if (c == 'D') {
                order = "mm/dd/yyyy";
                settings.DateSeparator = '/';
            } else if (c == 'F') {
                order = "yyyy-mm-dd";
                settings.DateSeparator = '-';
            }
        }
        if (!order.empty()) {
            settings.ShortDateFormat = order;
        }
    }
    if (const char* time = nl_langinfo(T_FMT); time && time[0]) {
        settings.TimeSeparator = SeparatorOf(time, ':');
        if (std::strstr(time, "%T") || std::strstr(time, "%R")) {
            settings.TimeSeparator = ':';
        }
        bool twelveHour = std::strstr(time, "%I") || std::strstr(time, "%r");
        settings.LongTimeFormat = twelveHour ? "h:nn:ss AMPM" : "hh:nn:ss";
    }
    if (const char* am = nl_langinfo(AM_STR); am && am[0]) {
        settings.TimeAMString = am;
    }
    if (const char* pm = nl_langinfo(PM_STR); pm && pm[0]) {
        settings.TimePMString = pm;
    }
    return settings;
}

const TLocaleSettings& DefaultLocaleSettings() {
    return DefaultSettings();
}

void SetDefaultLocaleSettings(const TLocaleSettings& settings) {
    DefaultSettings() = settings;
}

} // namespace ostrel
