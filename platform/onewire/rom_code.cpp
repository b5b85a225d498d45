#include "platform/onewire/rom_code.h"

#include "common/hex_digits.h"

namespace ostrel::onewire_sim {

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
    std::string text;
    for (int i = 7; i >= 0; --i) {
        AppendHexByte(text, rom[i]);
    }
    return text;
}

std::optional<TRom> ParseRomText(std::string_view text) {
    if (text.size() != 16) {
        return std::nullopt;
    }
    TRom rom{};
    for (int i = 0; i < 8; ++i) {
        uint8_t high = HexDigitValue(text[2 * i]);
        uint8_t low = HexDigitValue(text[2 * i + 1]);
        if ((high | low) > 0x0F) {
            return std::nullopt;
        }
        rom[7 - i] = static_cast<uint8_t>(high << 4 | low);
    }
    return rom;
}

} // namespace ostrel::onewire_sim
