// Names compared without regard to case: ASCII letters fold, every other
// character compares as it is (designators, port IDs, parameter, process,
// view and file names, unique identifiers, keys).
#pragma once

#include "common/com/wide_string.h"

#include <string_view>

namespace ostrel {

bool SameAsciiText(std::string_view a, std::string_view b);
bool SameAsciiText(std::u16string_view a, std::u16string_view b);
inline bool SameAsciiText(const WideString& a, const WideString& b) {
    return SameAsciiText(a.View(), b.View());
}

// Negative, zero or positive, as the texts with ASCII letters folded to upper
// case compare character by character; the order of a list kept sorted for
// look-ups by SameAsciiText.
int CompareAsciiText(std::u16string_view a, std::u16string_view b);

} // namespace ostrel
