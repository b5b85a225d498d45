// The host's comma text: items separated by commas; an item holding a blank,
// a control character, a comma or a double quote is enclosed in double
// quotes with inner double quotes doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Items joined by commas, quoted where needed.
std::string CommaText(const std::vector<std::string>& items);

// The items of a comma text, read as the host reads it: blanks and control
// characters around items are passed over, and also end an unquoted item; a
// quoted item runs to its closing quote ("" standing for one quote), or to
// the end when there is none; a comma at the very end gives a last empty item.
std::vector<std::string> SplitCommaText(std::string_view text);

} // namespace ostrel
