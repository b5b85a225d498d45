// The plug-in's process-wide references to its host: the host's client, the
// module's own interface and the host's main window, which owns every
// plug-in window. Set when the module is created, cleared when it is
// destroyed; no reference is counted, the module holds the client itself.
#pragma once

#include "api/host/client.h"
#include "production/host_client.h"

namespace ostrel {

class IServerModule;

// Null while no module exists; HostClient() is the production library's.
IServerModule* HostModule();
TWindowHandle OwnerWindow();

void SetHostReferences(IClient* client, IServerModule* module);
void SetOwnerWindow(TWindowHandle owner);
void ClearHostReferences();

} // namespace ostrel
