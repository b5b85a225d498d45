// Hexadecimal digits: the value of a digit character from one table usable
// at compile time, and bytes written as upper-case digit pairs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ostrel {

// The table's entry for a character that is no hexadecimal digit; every bit
// is set, so (high | low) > 0x0F tells that either of two digits was none.
inline constexpr uint8_t kNotHexDigit = 0xFF;

inline constexpr std::array<uint8_t, 256> kHexDigitValues = [] {
    std::array<uint8_t, 256> table{};
    table.fill(kNotHexDigit);
    for (int c = '0'; c <= '9'; ++c) {
        table[c] = static_cast<uint8_t>(c - '0');
    }
    for (int c = 'A'; c <= 'F'; ++c) {
        table[c] = static_cast<uint8_t>(c - 'A' + 10);
        table[c - 'A' + 'a'] = static_cast<uint8_t>(c - 'A' + 10);
    }
    return table;
}();

inline constexpr std::string_view kUpperHexDigits = "0123456789ABCDEF";

// 0 to 15 for "0"-"9", "A"-"F" and "a"-"f"; kNotHexDigit for anything else.
constexpr uint8_t HexDigitValue(char c) {
    return kHexDigitValues[static_cast<unsigned char>(c)];
}

// Appends the byte as two upper-case digits.
inline void AppendHexByte(std::string& text, uint8_t byte) {
    text += kUpperHexDigits[byte >> 4];
    text += kUpperHexDigits[byte & 0x0F];
}

// Each byte as two upper-case digits, the pairs joined by separator.
inline std::string HexText(std::span<const uint8_t> bytes, std::string_view separator = {}) {
    std::string text;
    text.reserve(bytes.size() * (2 + separator.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        AppendHexByte(text, bytes[i]);
    }
    return text;
}

} // namespace ostrel
