// ostrel-tool: command-line access to the parts of the station that make sense
// without a window.
#include "tools/commands.h"

namespace {

// Each command answers --help itself.
constexpr ostrel::TCommand kCommands[] = {
#define OSTREL_COMMAND(name, function, summary) {#name, &ostrel::tool::function, summary, nullptr},
#include "tools/commands.def"
#undef OSTREL_COMMAND
};

} // namespace

int main(int argc, char** argv) {
    return ostrel::RunCommands("ostrel-tool",
                               "usage: ostrel-tool COMMAND [ARGS...]\n"
                               "       ostrel-tool COMMAND --help\n\n",
                               kCommands, ostrel::TArguments(argv + 1, argv + argc));
}
