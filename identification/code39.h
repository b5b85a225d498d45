// Code 39, full ASCII, without a check character.
#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// The Code 39 characters of the symbol: every character replaced by its
// full-ASCII replacement (characters above 127 have none and are dropped),
// with "*" put in front and appended unless already there. Empty when nothing
// is left to encode.
std::string Code39Characters(std::string_view text);

// The module pattern ("1" bar, "0" space): the 12 modules of each character
// of Code39Characters, one "0" between two characters.
std::string EncodeCode39(std::string_view text);

} // namespace ostrel
