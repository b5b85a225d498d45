// THostClient: the host application's IClient, handed to every server it
// loads. It answers from the parts of the host it is given.
#pragma once

#include "api/host/client.h"
#include "api/host/command_launcher.h"
#include "common/com/com_object.h"
#include "common/com/com_ptr.h"

#include <functional>

namespace ostrel {

class TIniOptionsStore;
class TPeriodicCalls;
class TServerModules;

struct THostParts {
    std::function<TWindowHandle()> MainWindow;
    TServerModules* Modules = nullptr;
    TIniOptionsStore* Options = nullptr;
    ComPtr<IHostPortal> Portal;
    TPeriodicCalls* PeriodicCalls = nullptr;
    std::function<bool()> RecordEditing;
    std::function<bool()> ImmediateRelease;
    // None when the host has no command target at the moment.
    std::function<ComPtr<ICommandTarget>()> CommandTarget;
    // The context processes run in.
    std::function<ComPtr<ICommandContext>()> CommandContext;
    // Told when a server cannot be loaded.
    std::function<void(const std::string& reason)> ReportLoadFailure;
};

class THostClient : public TComObject<IClient> {
public:
    explicit THostClient(THostParts parts);

    HResult GetMainWindowHandle(TWindowHandle* handle) override;
    HResult BroadcastNotification(INotification* notification) override;
    HResult GetOptionsReader(const WideString& serverName, int32_t flags,
                             IOptionsReader** reader) override;
    HResult GetOptionsWriter(const WideString& serverName, IOptionsWriter** writer) override;
    HResult GetPortalConnection(IHostPortal** connection) override;
    HResult GetRecordEditingMode(bool* enabled) override;
    HResult RunProcess(const WideString& processName, const WideString& parameters,
                       int32_t parameterBytes, int32_t reserved) override;
    HResult LoadServer(const WideString& serverName, int32_t* loaded) override;
    HResult RegisterPeriodicCall(IPeriodicCallback* callback, int32_t intervalMs, int32_t flags,
                                 int32_t* id) override;
    HResult UnregisterPeriodicCall(int32_t id) override;
    HResult GetImmediateRelease(bool* immediate) override;
    HResult GetCommandTarget(ICommandTarget** target) override;

private:
    THostParts parts_;
};

} // namespace ostrel
