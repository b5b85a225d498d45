// Comparing names without regard to the case of ASCII letters.
#pragma once

#include <algorithm>
#include <string_view>

namespace ostrel {

inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when both texts have the same length and differ at most in the case of
// ASCII letters; other bytes must be equal.
inline bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

} // namespace ostrel
