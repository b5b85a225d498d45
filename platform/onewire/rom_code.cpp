#include "platform/onewire/rom_code.h"

namespace ostrel::onewire_sim {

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
} // namespace

uint8_t RomCrc(const uint8_t* bytes, size_t count) {
    uint8_t crc = 0;
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            bool mix = ((crc ^ byte) & 0x01) != 0;
            crc >>= 1;
            if (mix) {
                crc ^= 0x8C;
            }
            byte >>= 1;
        }
    }
    return crc;
}

TRom MakeRom(uint8_t family, uint64_t serial) {
    TRom rom{};
    rom[0] = family;
    for (int i = 1; i <= 6; ++i) {
        rom[i] = static_cast<uint8_t>(serial >> (8 * (i - 1)));
    }
    rom[7] = RomCrc(rom.data(), 7);
    return rom;
}

uint64_t RomSerial(const TRom& rom) {
    uint64_t serial = 0;
    for (int i = 6; i >= 1; --i) {
        serial = serial << 8 | rom[i];
    }
    return serial;
}

std::string RomText(const TRom& rom) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 7; i >= 0; --i) {
        text += kDigits[rom[i] >> 4];
        text += kDigits[rom[i] & 0x0F];
    }
    return text;
}

std::optional<TRom> ParseRomText(std::string_view text) {
    if (text.size() != 16) {
        return std::nullopt;
    }
    TRom rom{};
    for (int i = 0; i < 8; ++i) {
        int high = HexDigit(text[2 * i]);
        int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        rom[7 - i] = static_cast<uint8_t>(high << 4 | low);
    }
    return rom;
}

} // namespace ostrel::onewire_sim
