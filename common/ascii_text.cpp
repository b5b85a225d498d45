/*
 * Compares narrow and UTF-16 texts with only ASCII a to z folded to upper case, so every other
 * character, accented letters included, must match exactly; texts of different lengths are never
 * equal.
 */
#include "common/ascii_text.h"

#include <algorithm>

namespace ostrel {

namespace {
template <class Char> Char Upper(Char c) {
    return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
}

template <class Char>
bool SameFolded(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](Char x, Char y) { return Upper(x) == Upper(y); });
}
} // namespace

bool SameAsciiText(std::string_view a, std::string_view b) {
    return SameFolded(a, b);
}

bool SameAsciiText(std::u16string_view a, std::u16string_view b) {
    return SameFolded(a, b);
}

int CompareAsciiText(std::u16string_view a, std::u16string_view b) {
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        char16_t x = Upper(a[i]);
        char16_t y = Upper(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    // When one text is a prefix of the other, the shorter sorts first, so "AB" against "abc" gives
    // -1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace ostrel
