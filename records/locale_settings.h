// The locale formats used when a serialiser does not use the XML date format,
// and the decimal separator of number texts. A value the caller can set; the
// default comes from the process locale (LC_NUMERIC, LC_TIME).
#pragma once

#include <string>

namespace ostrel {

struct TLocaleSettings {
    char DecimalSeparator = '.';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    // Order of day, month and year in the locale's short date, as a pattern
    // such as "dd/mm/yyyy" (the separator is DateSeparator).
    std::string ShortDateFormat = "mm/dd/yyyy";
    // The long time format: "hh:nn:ss", with "AMPM" appended for a 12-hour
    // clock.
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";

    // Read from the process's current C locale.
    static TLocaleSettings FromProcessLocale();
};

// The process-wide default that new serialisers copy: taken from the process
// locale on first use; SetDefaultLocaleSettings changes it.
const TLocaleSettings& DefaultLocaleSettings();
void SetDefaultLocaleSettings(const TLocaleSettings& settings);

} // namespace ostrel
