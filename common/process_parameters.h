// Reading the host's process parameters: Name=Value pairs joined by "|".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

// The value of the first pair whose name equals name without regard to case,
// names and values trimmed of blanks (an empty value arrives as one blank);
// none when no pair has that name.
std::optional<std::string> ProcessParameter(std::string_view parameters, std::string_view name);

// The pairs as a parameter text, in order; an empty value is written as one
// blank.
std::string ProcessParameters(const std::vector<std::pair<std::string, std::string>>& pairs);

} // namespace ostrel
