// Argument handling of the onewire-sim commands beyond common/command_line.h.
#pragma once

#include "common/command_line.h"
#include "platform/onewire/port_state.h"

#include <string>

namespace ostrel::onewire_sim::tool {

// "yes" or "no".
bool ParseYesNo(const std::string& text, const std::string& what);
// A ROM code as its 16-digit text in either case.
TRom ParseRomArgument(const std::string& text);

} // namespace ostrel::onewire_sim::tool
