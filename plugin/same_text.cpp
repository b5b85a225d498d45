/*
 * Compares UTF-16 text one character at a time, folding lowercase ASCII letters to uppercase; when
 * one text is a prefix of the other, the shorter sorts first, so "Ab" orders before "abc".
 */
#include "plugin/same_text.h"

#include <algorithm>

namespace ostrel {

namespace {
char16_t Fold(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}
} // namespace

int CompareText(std::u16string_view a, std::u16string_view b) {
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        char16_t x = Fold(a[i]);
        char16_t y = Fold(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::u16string_view a, std::u16string_view b) {
    return CompareText(a, b) == 0;
}

} // namespace ostrel
