// SHA-256 digests of what devices receive, as 64 lower-case hex digits.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ostrel::bench {

std::string Sha256Hex(std::span<const uint8_t> bytes);

// Whether text has the form Sha256Hex gives.
bool IsSha256Hex(std::string_view text);

} // namespace ostrel::bench
