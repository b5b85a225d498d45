// Reading the host's process parameters: Name=Value pairs joined by "|".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::bench {

// The value of the first pair whose name equals name without regard to case,
// names and values trimmed of blanks (an empty value arrives as one blank);
// none when no pair has that name.
std::optional<std::string> ProcessParameter(std::string_view parameters, std::string_view name);

} // namespace ostrel::bench
