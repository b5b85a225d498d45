// IClient: what the host offers every plug-in. Slots in declaration order.
#pragma once

#include "api/host/command_target.h"
#include "api/host/host_portal.h"
#include "api/host/notification.h"
#include "api/host/options_store.h"
#include "api/host/periodic_call.h"
#include "api/host/window_handle.h"
#include "common/com/iunknown.h"
#include "common/com/wide_string.h"

#include <cstdint>

namespace ostrel {

class IClient : public IUnknown {
public:
    static constexpr Guid IID = "{4C11EF71-6297-4E2B-90D1-7F5F1A9E2ADE}"_guid;

    // The host's main window: owner of every plug-in window.
    virtual HResult GetMainWindowHandle(TWindowHandle* handle) = 0;
    // Delivers the notification to every loaded module, the caller's too.
    virtual HResult BroadcastNotification(INotification* notification) = 0;
    // flags: 0.
    virtual HResult GetOptionsReader(const WideString& serverName, int32_t flags,
                                     IOptionsReader** reader) = 0;
    virtual HResult GetOptionsWriter(const WideString& serverName, IOptionsWriter** writer) = 0;
    virtual HResult GetPortalConnection(IHostPortal** connection) = 0;
    virtual HResult GetRecordEditingMode(bool* enabled) = 0;
    // Runs "Server:Process" with its "|"-joined Name=Value parameters (an
    // empty value is one blank); parameterBytes is the byte length of the
    // UTF-16 parameter text, reserved 0. The process has run on return.
    virtual HResult RunProcess(const WideString& processName, const WideString& parameters,
                               int32_t parameterBytes, int32_t reserved) = 0;
    // *loaded: 1 when the server is loaded on return, 0 otherwise.
    virtual HResult LoadServer(const WideString& serverName, int32_t* loaded) = 0;
    // Calls callback every intervalMs (flags 1: repeatedly) with the id
    // given back, until UnregisterPeriodicCall(id). The host takes no
    // reference: the callback unregisters before it goes.
    virtual HResult RegisterPeriodicCall(IPeriodicCallback* callback, int32_t intervalMs,
                                         int32_t flags, int32_t* id) = 0;
    virtual HResult UnregisterPeriodicCall(int32_t id) = 0;
    // True: plug-in forms are freed at once when their views go; false:
    // their release waits until the event loop runs.
    virtual HResult GetImmediateRelease(bool* immediate) = 0;
    // None when the host has no command target; the host then clears its
    // status-bar panels 1 to 3 itself.
    virtual HResult GetCommandTarget(ICommandTarget** target) = 0;
};

} // namespace ostrel
