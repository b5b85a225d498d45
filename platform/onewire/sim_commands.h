// The onewire-sim commands; each takes the arguments after its name.
#pragma once

#include "platform/onewire/sim_arguments.h"

namespace ostrel::onewire_sim::tool {

int RunInit(const TArguments& args);
int RunAdd(const TArguments& args);
int RunList(const TArguments& args);
int RunFault(const TArguments& args);

extern const char* const kInitUsage;
extern const char* const kAddUsage;
extern const char* const kListUsage;
extern const char* const kFaultUsage;

} // namespace ostrel::onewire_sim::tool
