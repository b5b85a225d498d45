// onewire-sim: sets up and inspects the state file of a simulated 1-Wire port.
#include "platform/onewire/sim_commands.h"

#include <cstring>
#include <iostream>

namespace {
using namespace ostrel::onewire_sim::tool;

const TSimCommand kCommands[] = {
    {"init", &RunInit, kInitUsage},
    {"add", &RunAdd, kAddUsage},
    {"list", &RunList, kListUsage},
    {"fault", &RunFault, kFaultUsage},
};

void PrintUsage(std::ostream& out) {
    out << "usage: onewire-sim COMMAND FILE [ARGS...]\n"
           "       onewire-sim COMMAND --help\n\n"
           "FILE is the state file of a simulated port. The 1-Wire driver uses the file\n"
           "named by OSTREL_ONEWIRE_PORT, or the StateFile of the configuration file\n"
           "named by OSTREL_ONEWIRE_CONFIG (default ~/.config/ostrel/onewire.json).\n\n"
           "commands:\n";
    for (const TSimCommand& command : kCommands) {
        out << "  " << command.Name << "\n";
    }
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? kExitUsage : kExitOk;
    }
    for (const TSimCommand& command : kCommands) {
        if (std::strcmp(command.Name, argv[1]) != 0) {
            continue;
        }
        TArguments args(argv + 2, argv + argc);
        if (IsHelp(args)) {
            std::cout << command.Usage;
            return kExitOk;
        }
        try {
            return command.Run(args);
        } catch (const EUsageError& e) {
            std::cerr << "onewire-sim " << command.Name << ": " << e.what() << "\n"
                      << command.Usage;
            return kExitUsage;
        } catch (const std::exception& e) {
            std::cerr << "onewire-sim " << command.Name << ": " << e.what() << "\n";
            return kExitFailure;
        }
    }
    std::cerr << "onewire-sim: unknown command '" << argv[1] << "'\n";
    PrintUsage(std::cerr);
    return kExitUsage;
}
