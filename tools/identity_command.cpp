// ostrel-tool identity encode CLASS BATCH VENDOR | identity decode HEX: the
// 32-byte 1-Wire identity record page as 64 hexadecimal digits.
#include "common/hex_digits.h"
#include "identification/identity_record.h"
#include "tools/commands.h"

#include <array>
#include <cstdint>
#include <iostream>
#include <optional>

namespace ostrel::tool {

namespace {
constexpr const char* kUsage =
    "usage: ostrel-tool identity encode CLASS BATCH VENDOR\n"
    "       ostrel-tool identity decode HEX\n"
    "encode prints the record page as 64 hexadecimal digits; decode reads them\n"
    "(blanks between digits allowed) and prints class=... batch=... vendor=...\n";

std::optional<std::array<uint8_t, kIdentityPageSize>> ParsePage(const std::string& text) {
    std::array<uint8_t, kIdentityPageSize> page{};
    size_t digits = 0;
    for (char c : text) {
        if (c == ' ') {
            continue;
        }
        uint8_t value = HexDigitValue(c);
        if (value == kNotHexDigit || digits == 2 * kIdentityPageSize) {
            return std::nullopt;
        }
        page[digits / 2] = static_cast<uint8_t>(page[digits / 2] << 4 | value);
        ++digits;
    }
    if (digits != 2 * kIdentityPageSize) {
        return std::nullopt;
    }
    return page;
}

int Encode(const TArguments& args) {
    std::optional<int64_t> batch = TryParseNumber(args[2], INT32_MIN, INT32_MAX);
    std::optional<int64_t> vendor = TryParseNumber(args[3], INT32_MIN, INT32_MAX);
    if (!batch || !vendor) {
        std::cerr << "ostrel-tool identity: BATCH and VENDOR are whole numbers\n";
        return kExitUsage;
    }
    std::array<uint8_t, kIdentityPageSize> page{};
    if (!EncodeIdentity(args[1], static_cast<int32_t>(*batch), static_cast<int32_t>(*vendor),
                        page)) {
        std::cerr << "ostrel-tool identity: record refused: the class needs 1 to 16 printable "
                     "ASCII characters, batch and vendor numbers above 0\n";
        return kExitFailure;
    }
    std::cout << HexText(page) << "\n";
    return kExitOk;
}

int Decode(const TArguments& args) {
    std::optional<std::array<uint8_t, kIdentityPageSize>> page = ParsePage(args[1]);
    if (!page) {
        std::cerr << "ostrel-tool identity: HEX must be 64 hexadecimal digits\n";
        return kExitUsage;
    }
    TIdentity identity = DecodeIdentity(*page);
    std::cout << "class=" << identity.ClassId << " batch=" << identity.BatchId
              << " vendor=" << identity.VendorId << "\n";
    return kExitOk;
}
} // namespace

int RunIdentity(const TArguments& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return kExitOk;
    }
    if (args.size() == 4 && args[0] == "encode") {
        return Encode(args);
    }
    if (args.size() == 2 && args[0] == "decode") {
        return Decode(args);
    }
    std::cerr << kUsage;
    return kExitUsage;
}

} // namespace ostrel::tool
