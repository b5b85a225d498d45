// Builds Intel HEX lines with a correct checksum for tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace ostrel::testing {

inline std::string HexLine(uint8_t type, uint16_t address, const std::vector<uint8_t>& data) {
    std::string line = ":";
    char pair[3];
    unsigned sum = 0;
    auto put = [&](uint8_t byte) {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        line += pair;
        sum += byte;
    };
    put(static_cast<uint8_t>(data.size()));
    put(static_cast<uint8_t>(address >> 8));
    put(static_cast<uint8_t>(address & 0xFF));
    put(type);
    for (uint8_t byte : data) {
        put(byte);
    }
    put(static_cast<uint8_t>(-sum & 0xFF));
    return line;
}

} // namespace ostrel::testing
