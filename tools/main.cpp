// ostrel-tool: command-line access to the parts of the station that make sense
// without a window.
#include <cstring>
#include <iostream>

#include "tools/commands.h"

namespace {

struct TCommand {
    const char* Name;
    int (*Run)(const ostrel::tool::TArguments&);
    const char* Summary;
};

constexpr TCommand kCommands[] = {
#define OSTREL_COMMAND(name, function, summary) {#name, &ostrel::tool::function, summary},
#include "tools/commands.def"
#undef OSTREL_COMMAND
    {nullptr, nullptr, nullptr}};

void PrintUsage(std::ostream& out) {
    out << "usage: ostrel-tool COMMAND [ARGS...]\n"
           "       ostrel-tool COMMAND --help\n\n"
           "commands:\n";
    for (const TCommand& command : kCommands) {
        if (command.Name) {
            out << "  " << command.Name << "\t" << command.Summary << "\n";
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? ostrel::tool::kExitUsage : ostrel::tool::kExitOk;
    }
    for (const TCommand& command : kCommands) {
        if (command.Name && std::strcmp(command.Name, argv[1]) == 0) {
            return command.Run(ostrel::tool::TArguments(argv + 2, argv + argc));
        }
    }
    std::cerr << "ostrel-tool: unknown command '" << argv[1] << "'\n";
    PrintUsage(std::cerr);
    return ostrel::tool::kExitUsage;
}
