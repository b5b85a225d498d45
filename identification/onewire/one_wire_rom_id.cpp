#include "identification/onewire/one_wire_rom_id.h"

#include "common/hex_digits.h"

namespace ostrel {

namespace {
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}
} // namespace

std::string RomIdFromRom(const TRomWords& rom) {
    std::string text;
    for (int i = 7; i >= 0; --i) {
        AppendHexByte(text, static_cast<uint8_t>(rom[i]));
    }
    return text;
}

TRomWords RomFromRomId(std::string_view romId) {
    TRomWords rom{};
    for (size_t i = 0; i < 8; ++i) {
        std::string_view pair = 2 * i < romId.size() ? romId.substr(2 * i, 2) : std::string_view();
        rom[7 - i] = ParseRomIdByte(pair);
    }
    return rom;
}

uint8_t ParseRomIdByte(std::string_view text) {
    text = TrimBlanks(text);
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
    } else if (text.starts_with("$")) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return 0;
    }
    unsigned value = 0;
    for (char c : text) {
        uint8_t digit = HexDigitValue(c);
        if (digit == kNotHexDigit) {
            return 0;
        }
        value = value * 16 + digit;
    }
    return static_cast<uint8_t>(value);
}

} // namespace ostrel
