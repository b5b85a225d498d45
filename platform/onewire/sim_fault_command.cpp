// onewire-sim fault: sets the faults the port or one of its chips shows.
#include "platform/onewire/sim_commands.h"

#include <iostream>
#include <sstream>

namespace ostrel::onewire_sim::tool {

const char* const kFaultUsage =
    "usage: onewire-sim fault FILE [PORT OPTIONS] [--chip ROMID CHIP OPTIONS]\n"
    "port options:\n"
    "  --fail-session-starts K      the next K session starts fail\n"
    "  --fail-program-blocks N      the next N block programming calls fail\n"
    "  --interrupt-next-write yes|no  the driver's next save of FILE is cut off\n"
    "                               half way and the process ends (status 86)\n"
    "chip options, for the chip named by --chip:\n"
    "  --unreadable-pages LIST      data pages whose reads fail, e.g. 0,2 (none: -)\n"
    "  --unreadable-status yes|no   status memory reads fail\n"
    "  --vanish-after-sessions N    the chip leaves the bus after N more sessions\n"
    "                               (-1: never)\n"
    "  --present yes|no             puts the chip back on the bus or takes it off\n";

namespace {
std::vector<int> ParsePageList(const std::string& text) {
    std::vector<int> pages;
    if (text == "-") {
        return pages;
    }
    std::istringstream items(text);
    std::string item;
    while (std::getline(items, item, ',')) {
        pages.push_back(static_cast<int>(ParseNumber(item, "page", 0, kPageCount - 1)));
    }
    return pages;
}

TChip& ChipOf(TChip* chip, const std::string& option) {
    if (chip == nullptr) {
        throw EUsageError(option + " needs --chip ROMID before it");
    }
    return *chip;
}
} // namespace

int RunFault(const TArguments& args) {
    if (args.empty()) {
        throw EUsageError("expected FILE");
    }
    TPortState port = LoadPortState(args[0]);
    TChip* chip = nullptr;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--fail-session-starts") {
            port.Faults.FailSessionStarts =
                static_cast<int>(ParseNumber(TakeValue(args, i), option, 0, 1000000));
        } else if (option == "--fail-program-blocks") {
            port.Faults.FailProgramBlocks =
                static_cast<int>(ParseNumber(TakeValue(args, i), option, 0, 1000000));
        } else if (option == "--interrupt-next-write") {
            port.Faults.InterruptNextWrite = ParseYesNo(TakeValue(args, i), option);
        } else if (option == "--chip") {
            TRom rom = ParseRomArgument(TakeValue(args, i));
            chip = FindChip(port, rom);
            if (chip == nullptr) {
                std::cerr << "onewire-sim fault: no chip " << RomText(rom) << " on the port\n";
                return kExitFailure;
            }
        } else if (option == "--unreadable-pages") {
            ChipOf(chip, option).Faults.UnreadablePages = ParsePageList(TakeValue(args, i));
        } else if (option == "--unreadable-status") {
            ChipOf(chip, option).Faults.UnreadableStatus = ParseYesNo(TakeValue(args, i), option);
        } else if (option == "--vanish-after-sessions") {
            ChipOf(chip, option).Faults.VanishAfterSessions =
                static_cast<int>(ParseNumber(TakeValue(args, i), option, -1, 1000000));
        } else if (option == "--present") {
            ChipOf(chip, option).Present = ParseYesNo(TakeValue(args, i), option);
        } else {
            throw EUsageError("unknown option '" + option + "'");
        }
    }
    SavePortState(port, args[0]);
    return kExitOk;
}

} // namespace ostrel::onewire_sim::tool
