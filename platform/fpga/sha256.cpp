#include "platform/fpga/sha256.h"

#include <algorithm>
#include <sodium.h>

namespace ostrel::bench {

std::string Sha256Hex(std::span<const uint8_t> bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool IsSha256Hex(std::string_view text) {
    return text.size() == crypto_hash_sha256_BYTES * 2 &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace ostrel::bench
