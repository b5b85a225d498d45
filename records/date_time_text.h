// Text forms of date/time values: the XML formats ("2024-01-15T08:30:00.250Z")
// and the locale formats. The value is formatted unchanged: "Z" is a literal
// and no time-zone conversion takes place.
#pragma once

#include "common/com/date_time.h"
#include "records/locale_settings.h"

#include <string>

namespace ostrel {

enum class TDateTimeKind : uint8_t { DateTime = 0, Date = 1, Time = 2 };

// Value 0 is not special here; the serialiser maps it to the NIL marker.
std::string FormatDateTimeText(TDateTimeKind kind, TDateTime value, bool xmlFormat,
                               const TLocaleSettings& locale);
// 0 for any text that fails to convert.
TDateTime ParseDateTimeText(const std::string& text, TDateTimeKind kind, bool xmlFormat,
                            const TLocaleSettings& locale);

} // namespace ostrel
