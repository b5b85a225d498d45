// 16-byte interface and class identifiers, parsed at compile time from their
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" text.
#pragma once

#include "common/hex_digits.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ostrel {

struct Guid {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    std::array<uint8_t, 8> Data4{};

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;

    // Upper-case "{…}" form, 38 characters.
    std::string ToString() const;

    // Parses the braced form (hex digits in either case); nothing when the
    // text is not exactly a well-formed GUID.
    static constexpr std::optional<Guid> TryParse(std::string_view text);

    // Parses at compile time when given a literal; a malformed literal does
    // not compile.
    static consteval Guid FromLiteral(std::string_view text) {
        auto guid = TryParse(text);
        if (!guid) {
            throw std::invalid_argument("malformed GUID literal");
        }
        return *guid;
    }
};

namespace guid_detail {
constexpr bool ParseHex(std::string_view text, size_t pos, size_t digits, uint64_t& value) {
    value = 0;
    for (size_t i = 0; i < digits; ++i) {
        uint8_t v = HexDigitValue(text[pos + i]);
        if (v == kNotHexDigit) {
            return false;
        }
        value = value * 16 + static_cast<uint64_t>(v);
    }
    return true;
}
} // namespace guid_detail

constexpr std::optional<Guid> Guid::TryParse(std::string_view text) {
    using guid_detail::ParseHex;
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-') {
        return std::nullopt;
    }
    Guid guid;
    uint64_t v = 0;
    if (!ParseHex(text, 1, 8, v)) {
        return std::nullopt;
    }
    guid.Data1 = static_cast<uint32_t>(v);
    if (!ParseHex(text, 10, 4, v)) {
        return std::nullopt;
    }
    guid.Data2 = static_cast<uint16_t>(v);
    if (!ParseHex(text, 15, 4, v)) {
        return std::nullopt;
    }
    guid.Data3 = static_cast<uint16_t>(v);
    constexpr size_t kData4Positions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (size_t i = 0; i < 8; ++i) {
        if (!ParseHex(text, kData4Positions[i], 2, v)) {
            return std::nullopt;
        }
        guid.Data4[i] = static_cast<uint8_t>(v);
    }
    return guid;
}

} // namespace ostrel

// Literal suffix: "{35D59865-D841-4B74-A9A6-6CEB8FAB52C2}"_guid.
namespace ostrel::literals {
consteval Guid operator""_guid(const char* text, size_t size) {
    return Guid::FromLiteral(std::string_view(text, size));
}
} // namespace ostrel::literals
