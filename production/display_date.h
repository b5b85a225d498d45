// Dates as the station shows them in its grids: the locale's short date and
// long time, the time left out when it is exactly midnight.
#pragma once

#include "common/com/date_time.h"
#include "records/locale_settings.h"

#include <string>

namespace ostrel {

std::string DisplayDateTime(TDateTime value,
                            const TLocaleSettings& locale = DefaultLocaleSettings());

} // namespace ostrel
