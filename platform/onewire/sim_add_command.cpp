// onewire-sim add: puts a chip on the port - a blank DS2406 or DS2502 or a
// chip of any other family, with data pages programmed from raw bytes - and
// prints its ROM code.
#include "common/hex_digits.h"
#include "platform/onewire/sim_commands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <optional>

namespace ostrel::onewire_sim::tool {

const char* const kAddUsage =
    "usage: onewire-sim add FILE KIND [--serial HEX] [--vcc]\n"
    "                       [--scratch PAGE]... [--write PAGE BYTES]...\n"
    "KIND is ds2406, ds2502 or family=HH for any other family code.\n"
    "  --serial HEX         the 48-bit serial number (default: one above the highest)\n"
    "  --vcc                the chip has an external supply (status bit 7)\n"
    "  --scratch PAGE       programs data page PAGE (0-3) to all zero bytes\n"
    "  --write PAGE BYTES   programs data page PAGE with 32 bytes given as 64\n"
    "                       hexadecimal digits; programming only clears bits.\n"
    "                       An identity record's bytes: ostrel-tool identity encode\n"
    "Prints the new chip's ROM code as the station shows it.\n";

namespace {
using TPageBytes = std::array<uint8_t, kPageSize>;

struct TWrite {
    int Page = 0;
    TPageBytes Bytes{};
};

struct TAddOptions {
    uint8_t Family = kFamilyDs2406;
    std::optional<uint64_t> Serial;
    bool ExternalSupply = false;
    std::vector<TWrite> Writes;
};

int ParsePage(const std::string& text) {
    return static_cast<int>(ParseNumber(text, "PAGE", 0, kPageCount - 1));
}

TPageBytes ParsePageBytes(const std::string& text) {
    TPageBytes bytes{};
    bool digits = text.size() == 2 * bytes.size();
    for (size_t i = 0; digits && i < bytes.size(); ++i) {
        uint8_t high = HexDigitValue(text[2 * i]);
        uint8_t low = HexDigitValue(text[2 * i + 1]);
        digits = (high | low) <= 0x0F;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    if (!digits) {
        throw EUsageError("BYTES must be " + std::to_string(2 * bytes.size()) +
                          " hexadecimal digits");
    }
    return bytes;
}

TAddOptions ParseOptions(const TArguments& args) {
    TAddOptions options;
    const std::string& kind = args[1];
    if (kind == "ds2406") {
        options.Family = kFamilyDs2406;
    } else if (kind == "ds2502") {
        options.Family = kFamilyDs2502;
    } else if (kind.starts_with("family=")) {
        options.Family = static_cast<uint8_t>(ParseNumber(kind.substr(7), "family", 0, 0xFF, 16));
    } else {
        throw EUsageError("unknown KIND '" + kind + "'");
    }
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--serial") {
            options.Serial = ParseNumber(TakeValue(args, i), "--serial", 0,
                                         static_cast<int64_t>(kMaxSerial), 16);
        } else if (args[i] == "--vcc") {
            options.ExternalSupply = true;
        } else if (args[i] == "--scratch") {
            options.Writes.push_back({ParsePage(TakeValue(args, i)), TPageBytes{}});
        } else if (args[i] == "--write") {
            if (i + 2 >= args.size()) {
                throw EUsageError("--write needs PAGE and BYTES");
            }
            int page = ParsePage(args[++i]);
            options.Writes.push_back({page, ParsePageBytes(args[++i])});
        } else {
            throw EUsageError("unknown option '" + args[i] + "'");
        }
    }
    return options;
}

uint64_t NextSerial(const TPortState& port) {
    uint64_t highest = 0;
    for (const TChip& chip : port.Chips) {
        highest = std::max(highest, RomSerial(chip.Rom));
    }
    return highest + 1;
}

// Programming only clears bits, as on the chip itself.
void Program(TChip& chip, int page, const uint8_t* bytes) {
    for (int i = 0; i < kPageSize; ++i) {
        chip.Data[page * kPageSize + i] &= bytes[i];
    }
}
} // namespace

int RunAdd(const TArguments& args) {
    if (args.size() < 2) {
        throw EUsageError("expected FILE KIND");
    }
    TAddOptions options = ParseOptions(args);
    TPortState port = LoadPortState(args[0]);
    TChip chip =
        NewChip(options.Family, options.Serial.value_or(NextSerial(port)), options.ExternalSupply);
    if (FindChip(port, chip.Rom) != nullptr) {
        std::cerr << "onewire-sim add: a chip with ROM code " << RomText(chip.Rom)
                  << " is on the port already\n";
        return kExitFailure;
    }
    for (const TWrite& write : options.Writes) {
        Program(chip, write.Page, write.Bytes.data());
    }
    port.Chips.push_back(chip);
    SavePortState(port, args[0]);
    std::cout << RomText(chip.Rom) << "\n";
    return kExitOk;
}

} // namespace ostrel::onewire_sim::tool
