// onewire-sim add: puts a chip on the port - a blank DS2406 or DS2502, a test
// board carrying a "TB" record, or a chip of any other family - and prints
// its ROM code.
#include "identification/identity_record.h"
#include "platform/onewire/sim_commands.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iostream>
#include <optional>

namespace ostrel::onewire_sim::tool {

const char* const kAddUsage =
    "usage: onewire-sim add FILE KIND [--serial HEX] [--vcc]\n"
    "                       [--scratch PAGE]... [--record CLASS BATCH VENDOR [--page PAGE]]\n"
    "KIND is ds2406, ds2502, test-board (a DS2406 carrying the record TB 1 1\n"
    "unless --record says otherwise) or family=HH for any other family code.\n"
    "  --serial HEX     the 48-bit serial number (default: one above the highest)\n"
    "  --vcc            the chip has an external supply (status bit 7)\n"
    "  --scratch PAGE   programs data page PAGE (0-3) to all zero bytes\n"
    "  --record ...     programs an identity record into page --page (default 0)\n"
    "Prints the new chip's ROM code as the station shows it.\n";

namespace {
struct TRecord {
    std::string ClassId;
    int32_t BatchId = 0;
    int32_t VendorId = 0;
};

struct TAddOptions {
    uint8_t Family = kFamilyDs2406;
    std::optional<uint64_t> Serial;
    bool ExternalSupply = false;
    std::vector<int> Scratched;
    std::optional<TRecord> Record;
    int RecordPage = 0;
};

int ParsePage(const std::string& text) {
    return static_cast<int>(ParseNumber(text, "PAGE", 0, kPageCount - 1));
}

TAddOptions ParseOptions(const TArguments& args) {
    TAddOptions options;
    const std::string& kind = args[1];
    if (kind == "ds2406") {
        options.Family = kFamilyDs2406;
    } else if (kind == "ds2502") {
        options.Family = kFamilyDs2502;
    } else if (kind == "test-board") {
        options.Record = TRecord{"TB", 1, 1};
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
            options.Scratched.push_back(ParsePage(TakeValue(args, i)));
        } else if (args[i] == "--page") {
            options.RecordPage = ParsePage(TakeValue(args, i));
        } else if (args[i] == "--record") {
            TRecord record;
            record.ClassId = TakeValue(args, i);
            record.BatchId = static_cast<int32_t>(
                ParseNumber(TakeValue(args, i), "BATCH", INT32_MIN, INT32_MAX));
            record.VendorId = static_cast<int32_t>(
                ParseNumber(TakeValue(args, i), "VENDOR", INT32_MIN, INT32_MAX));
            options.Record = record;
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
    for (int page : options.Scratched) {
        const std::array<uint8_t, kPageSize> zeros{};
        Program(chip, page, zeros.data());
    }
    if (options.Record) {
        std::array<uint8_t, kIdentityPageSize> record{};
        if (!EncodeIdentity(options.Record->ClassId, options.Record->BatchId,
                            options.Record->VendorId, record)) {
            std::cerr << "onewire-sim add: record refused: the class needs 1 to 16 printable "
                         "ASCII characters, batch and vendor numbers above 0\n";
            return kExitFailure;
        }
        Program(chip, options.RecordPage, record.data());
    }
    port.Chips.push_back(chip);
    SavePortState(port, args[0]);
    std::cout << RomText(chip.Rom) << "\n";
    return kExitOk;
}

} // namespace ostrel::onewire_sim::tool
