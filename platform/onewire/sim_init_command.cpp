// onewire-sim init: a new port without chips.
#include "platform/onewire/sim_commands.h"

#include <filesystem>
#include <iostream>

namespace ostrel::onewire_sim::tool {

const char* const kInitUsage = "usage: onewire-sim init FILE [--force]\n"
                               "Writes a port state file without chips or faults. An existing\n"
                               "file is kept unless --force is given.\n";

int RunInit(const TArguments& args) {
    if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--force")) {
        throw EUsageError("expected FILE [--force]");
    }
    if (args.size() == 1 && std::filesystem::exists(args[0])) {
        std::cerr << "onewire-sim init: " << args[0] << " exists; --force replaces it\n";
        return kExitFailure;
    }
    SavePortState(TPortState{}, args[0]);
    return kExitOk;
}

} // namespace ostrel::onewire_sim::tool
