// Names compared without regard to case: ASCII letters fold, every other
// byte compares as it is (designators, port IDs, parameter and process names).
#pragma once

#include <string_view>

namespace ostrel {

bool SameAsciiText(std::string_view a, std::string_view b);

} // namespace ostrel
