// The host's side of running processes: the command target that refreshes
// the window's commands, the context processes run in (standing for the
// document shown), and a process's state as the menu shows it.
#pragma once

#include "api/host/command_launcher.h"
#include "api/host/command_target.h"
#include "api/host/server_document.h"
#include "common/com/com_ptr.h"
#include "platform/hostapp/host_window.h"

#include <functional>
#include <string>

namespace ostrel {

class TServerModules;

ComPtr<ICommandTarget> MakeCommandTarget(std::function<void()> update);
// The context's object is the document (none when there is no document).
ComPtr<ICommandContext> MakeCommandContext(ComPtr<IServerDocument> document);
// The state the server's launcher reports for "Server:Process": disabled
// only when it says 0, checkable when it says 0 or 1 for checked. A server
// not loaded leaves the command enabled.
TCommandStateView ProcessState(const TServerModules& modules, const std::string& process,
                               ICommandContext* context);

} // namespace ostrel
