// Argument handling shared by the onewire-sim commands.
#pragma once

#include "platform/onewire/port_state.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel::onewire_sim::tool {

using TArguments = std::vector<std::string>;

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // the port file says no
inline constexpr int kExitUsage = 2;   // bad arguments

// Bad arguments; main prints the text and the command's usage.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool IsHelp(const TArguments& args);

// The value after the option at args[index], which index then names;
// EUsageError when there is none.
const std::string& TakeValue(const TArguments& args, size_t& index);

// A whole number within [minimum, maximum] in the given base; EUsageError
// naming what otherwise.
int64_t ParseNumber(const std::string& text, const std::string& what, int64_t minimum,
                    int64_t maximum, int base = 10);
// "yes" or "no".
bool ParseYesNo(const std::string& text, const std::string& what);
// A ROM code as its 16-digit text in either case.
TRom ParseRomArgument(const std::string& text);

} // namespace ostrel::onewire_sim::tool
