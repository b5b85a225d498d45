// The host's client as the plug-in's parts reach it: set by the plug-in's
// module for its lifetime; none in a process without a host (tools, tests
// that play no host). No reference is counted: the module holds the client.
#pragma once

#include "api/host/client.h"

namespace ostrel {

IClient* HostClient();
// The host's client; std::logic_error "no host client" without one.
IClient& RequireHostClient();
void SetHostClient(IClient* client);

} // namespace ostrel
