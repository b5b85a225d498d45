// The choices of a yield page, as its form and its address carry them: a
// range of days (both ends included) and optional board kind and batch.
#pragma once

#include "platform/portal/server/yield_report.h"

#include <functional>
#include <string>
#include <vector>

namespace ostrel {

struct TYieldForm {
    // "YYYY-MM-DD".
    std::string From;
    std::string To;
    // GUIDs; empty for all.
    std::string Kind;
    std::string Batch;
};

// A record offered in the form's lists.
struct TYieldChoice {
    std::string Guid;
    std::string Name;
};

struct TYieldChoices {
    std::vector<TYieldChoice> Kinds;
    std::vector<TYieldChoice> Batches;
};

// The GUID of the choice whose GUID or name (without regard to ASCII letter
// case) is text; empty for empty text. Throws ERequestRefused (BadRequest)
// when no choice is, naming what was looked for ("board kind").
std::string ChosenGuid(const std::vector<TYieldChoice>& choices, const std::string& text,
                       const std::string& what);

// Days a range covers when the address names none: the last 30 up to today.
inline constexpr int kDefaultYieldDays = 30;

// The form from the address's parameters (param gives a parameter's value,
// empty when absent); a missing end is today, a missing start the range's
// first day. Throws ERequestRefused (BadRequest) for a date that is not
// "YYYY-MM-DD" or a start after the end.
TYieldForm ReadYieldForm(const std::function<std::string(const std::string&)>& param,
                         TDateTime today);

// What the form asks of the store: from the start of From to the end of To.
TYieldQuery YieldQueryOf(const TYieldForm& form);

// "from=...&to=..." with "&kind=..." and "&batch=..." when chosen, every
// value percent-encoded: the same choices on another yield address.
std::string YieldQueryString(const TYieldForm& form);

// "YYYY-MM-DD" of a date's day.
std::string DayText(TDateTime value);

} // namespace ostrel
