// The 64-bit ROM code of a 1-Wire chip: family code (byte 0), 48-bit serial
// number (bytes 1 to 6, least significant first) and the CRC of the first
// seven bytes (byte 7). Its text is the 16 upper-case hexadecimal digits the
// station shows, byte 7 first and the family code last.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::onewire_sim {

using TRom = std::array<uint8_t, 8>;

inline constexpr uint8_t kFamilyDs2406 = 0x12;
inline constexpr uint8_t kFamilyDs2502 = 0x09;
inline constexpr uint64_t kMaxSerial = 0xFFFFFFFFFFFFull;

// The Dallas/Maxim CRC-8 (polynomial x^8 + x^5 + x^4 + 1) of bytes.
uint8_t RomCrc(const uint8_t* bytes, size_t count);

// A ROM code with its CRC; serial is cut to 48 bits.
TRom MakeRom(uint8_t family, uint64_t serial);
uint64_t RomSerial(const TRom& rom);

std::string RomText(const TRom& rom);
// The code of a 16-digit text in either case; nothing for any other text.
std::optional<TRom> ParseRomText(std::string_view text);

} // namespace ostrel::onewire_sim
