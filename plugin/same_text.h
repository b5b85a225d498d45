// Comparison of names without regard to case (ASCII letters fold; other
// characters compare as they are), as process names, view names and file
// names are compared.
#pragma once

#include <string_view>

namespace ostrel {

bool SameText(std::u16string_view a, std::u16string_view b);
// Negative, zero or positive, like a three-way comparison of the folded texts.
int CompareText(std::u16string_view a, std::u16string_view b);

} // namespace ostrel
