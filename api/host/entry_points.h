// The exported functions through which the host and the libraries find each
// other with dlsym.
#pragma once

#include "common/com/hresult.h"

namespace ostrel {

class IClient;
class IServerModule;
class IWorkspace;

// Exported by every server library: creates its module for the host.
inline constexpr const char* kServerFactoryName = "ServerFactory";
using TServerFactory = HResult (*)(IClient* client, IServerModule** module);

// Exported by libtressik.so.
inline constexpr const char* kGetWorkspaceName = "GetWorkspace";
using TGetWorkspace = HResult (*)(IWorkspace** workspace);

// Exported by the host program: takes a start-up message (UTF-16, zero-ended).
inline constexpr const char* kAddStartupMessageName = "ClientAPI_AddStartupMessage";
using TAddStartupMessage = void (*)(const char16_t* text);

} // namespace ostrel
