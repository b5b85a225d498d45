// Declarations of the ostrel-tool subcommands listed in commands.def.
#pragma once

#include <string>
#include <vector>

namespace ostrel::tool {

using TArguments = std::vector<std::string>;

// Exit codes shared by the subcommands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // the input was read but is wrong
inline constexpr int kExitUsage = 2;   // bad arguments, unreadable file, unknown name

#define OSTREL_COMMAND(name, function, summary) int function(const TArguments& args);
#include "tools/commands.def"
#undef OSTREL_COMMAND

} // namespace ostrel::tool
