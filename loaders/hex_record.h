// One line of an Intel HEX file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel {

inline constexpr uint8_t kHexDataRecord = 0;
inline constexpr uint8_t kHexEndOfFileRecord = 1;
inline constexpr uint8_t kHexExtendedLinearAddressRecord = 4;

class THexRecord {
public:
    // Only the first this many characters of a line are looked at.
    static constexpr size_t kMaxLineLength = 255;

    // Reads ":LLAAAATT<data>CC" from a line without its line end. A line of 8
    // characters or fewer, or one not starting with ":", is bad. Each field
    // keeps the hexadecimal digits (either case) read before its first
    // non-digit; a field past the line's end reads 0. True when the length,
    // both address bytes, the type, the data bytes and the checksum add up to
    // 0 modulo 256. Data holds Length bytes; the bytes past them are
    // unspecified.
    bool Parse(std::string_view line);

    // The data byte at index, 0 past Length.
    uint8_t DataByteOrZero(size_t index) const { return index < Length ? Data[index] : 0; }

    uint8_t Length = 0;
    uint16_t Address = 0;
    uint8_t RecordType = 5;
    std::array<uint8_t, 256> Data{};
    uint8_t Checksum = 0;
};

} // namespace ostrel
