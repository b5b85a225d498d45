// Declarations of the ostrel-tool subcommands listed in commands.def. Exit
// statuses are common/command_line.h's: kExitUsage also for an unreadable
// file or an unknown name.
#pragma once

#include "common/command_line.h"

namespace ostrel::tool {

#define OSTREL_COMMAND(name, function, summary) int function(const TArguments& args);
#include "tools/commands.def"
#undef OSTREL_COMMAND

} // namespace ostrel::tool
