// onewire-sim: sets up and inspects the state file of a simulated 1-Wire port.
#include "platform/onewire/sim_commands.h"

namespace {
using namespace ostrel::onewire_sim::tool;

const ostrel::TCommand kCommands[] = {
    {"init", &RunInit, "", kInitUsage},
    {"add", &RunAdd, "", kAddUsage},
    {"list", &RunList, "", kListUsage},
    {"fault", &RunFault, "", kFaultUsage},
};
} // namespace

int main(int argc, char** argv) {
    return ostrel::RunCommands(
        "onewire-sim",
        "usage: onewire-sim COMMAND FILE [ARGS...]\n"
        "       onewire-sim COMMAND --help\n\n"
        "FILE is the state file of a simulated port. The 1-Wire driver uses the file\n"
        "named by OSTREL_ONEWIRE_PORT, or the StateFile of the configuration file\n"
        "named by OSTREL_ONEWIRE_CONFIG (default ~/.config/ostrel/onewire.json).\n\n",
        kCommands, ostrel::TArguments(argv + 1, argv + argc));
}
