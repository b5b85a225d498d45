// onewire-sim list: the port's faults and every chip with its status byte,
// switch states and data pages.
#include "common/hex_digits.h"
#include "platform/onewire/sim_commands.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <span>
#include <sstream>

namespace ostrel::onewire_sim::tool {

const char* const kListUsage =
    "usage: onewire-sim list FILE\n"
    "Shows the port's faults and, for every chip, its ROM code, family, whether\n"
    "it is on the bus, the switch states (PIO-A, PIO-B; on when the flip-flop\n"
    "is 0), the status memory and the four data pages: scratched (all zero),\n"
    "unwritten (all one) or written.\n";

namespace {
std::string FamilyName(uint8_t family) {
    if (family == kFamilyDs2406) {
        return "DS2406";
    }
    if (family == kFamilyDs2502) {
        return "DS2502";
    }
    std::ostringstream name;
    name << "family " << std::hex << std::uppercase << std::setw(2) << std::setfill('0')
         << int{family};
    return name.str();
}

// What a data page holds at a glance; ostrel-tool identity decode reads a
// record from the page's digits.
const char* PageContent(std::span<const uint8_t> page) {
    if (std::ranges::all_of(page, [](uint8_t byte) { return byte == 0x00; })) {
        return "scratched";
    }
    if (std::ranges::all_of(page, [](uint8_t byte) { return byte == 0xFF; })) {
        return "unwritten";
    }
    return "written";
}

const char* Switch(uint8_t status, uint8_t bit) {
    return (status & bit) == 0 ? "on" : "off";
}

void PrintFaults(const TChipFaults& faults) {
    if (faults == TChipFaults{}) {
        return;
    }
    std::cout << "  faults:";
    for (int page : faults.UnreadablePages) {
        std::cout << " page " << page << " unreadable;";
    }
    if (faults.UnreadableStatus) {
        std::cout << " status unreadable;";
    }
    if (faults.VanishAfterSessions >= 0) {
        std::cout << " leaves the bus after " << faults.VanishAfterSessions << " more session(s);";
    }
    std::cout << "\n";
}

void PrintChip(const TChip& chip) {
    uint8_t status = chip.SwitchStatus();
    std::cout << RomText(chip.Rom) << "  " << FamilyName(chip.Family()) << "  "
              << (chip.Present ? "on the bus" : "gone") << "  PIO-A " << Switch(status, kPioABit)
              << "  PIO-B " << Switch(status, kPioBBit) << "  supply "
              << ((status & kSupplyBit) != 0 ? "yes" : "no") << "\n";
    std::cout << "  status  " << HexText(chip.Status, " ") << "\n";
    for (int page = 0; page < kPageCount; ++page) {
        std::span<const uint8_t> bytes(chip.Data.data() + page * kPageSize, kPageSize);
        std::cout << "  page " << page << "  " << HexText(bytes, " ") << "\n"
                  << "          " << PageContent(bytes) << "\n";
    }
    PrintFaults(chip.Faults);
}
} // namespace

int RunList(const TArguments& args) {
    if (args.size() != 1) {
        throw EUsageError("expected FILE");
    }
    TPortState port = LoadPortState(args[0]);
    const TPortFaults& faults = port.Faults;
    std::cout << "port faults: fail-session-starts " << faults.FailSessionStarts
              << ", fail-program-blocks " << faults.FailProgramBlocks << ", interrupt-next-write "
              << (faults.InterruptNextWrite ? "yes" : "no") << "\n";
    std::cout << port.Chips.size() << " chip(s)\n";
    for (const TChip& chip : port.Chips) {
        PrintChip(chip);
    }
    return kExitOk;
}

} // namespace ostrel::onewire_sim::tool
