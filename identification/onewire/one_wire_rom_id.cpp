#include "identification/onewire/one_wire_rom_id.h"

namespace ostrel {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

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
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 7; i >= 0; --i) {
        uint8_t byte = static_cast<uint8_t>(rom[i]);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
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
        int digit = HexDigit(c);
        if (digit < 0) {
            return 0;
        }
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<uint8_t>(value);
}

} // namespace ostrel
