// The text form of a 1-Wire ROM code, RomId: 16 upper-case hexadecimal
// digits, ROM byte 7 (the CRC) first and byte 0 (the family code) last.
// The driver holds ROM bytes one per 16-bit word.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

using TRomWords = std::array<int16_t, 8>;

std::string RomIdFromRom(const TRomWords& rom);

// Characters 2i+1 and 2i+2 of the text (counting from 1) give ROM byte 7-i,
// each pair read by ParseRomIdByte.
TRomWords RomFromRomId(std::string_view romId);

// A hexadecimal number with surrounding blanks trimmed and an optional "0x"
// or "$" prefix, digits in either case; 0 for an empty text or any other
// character.
uint8_t ParseRomIdByte(std::string_view text);

} // namespace ostrel
