// ostrel-tool identity encode CLASS BATCH VENDOR | identity decode HEX: the
// 32-byte 1-Wire identity record page as 64 hexadecimal digits.
#include "identification/identity_record.h"
#include "tools/commands.h"

#include <array>
#include <charconv>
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

std::optional<int32_t> ParseNumber(const std::string& text) {
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

int HexValue(char c) {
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

std::optional<std::array<uint8_t, kIdentityPageSize>> ParsePage(const std::string& text) {
    std::array<uint8_t, kIdentityPageSize> page{};
    size_t digits = 0;
    for (char c : text) {
        if (c == ' ') {
            continue;
        }
        int value = HexValue(c);
        if (value < 0 || digits == 2 * kIdentityPageSize) {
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
    std::optional<int32_t> batch = ParseNumber(args[2]);
    std::optional<int32_t> vendor = ParseNumber(args[3]);
    if (!batch || !vendor) {
        std::cerr << "ostrel-tool identity: BATCH and VENDOR are whole numbers\n";
        return kExitUsage;
    }
    std::array<uint8_t, kIdentityPageSize> page{};
    if (!EncodeIdentity(args[1], *batch, *vendor, page)) {
        std::cerr << "ostrel-tool identity: record refused: the class needs 1 to 16 printable "
                     "ASCII characters, batch and vendor numbers above 0\n";
        return kExitFailure;
    }
    std::string hex;
    for (char c : HexDump(page)) {
        if (c != ' ') {
            hex += c;
        }
    }
    std::cout << hex << "\n";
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
