// IServerDocument: a document of a server module with its views.
#pragma once

#include "api/host/notification.h"
#include "api/host/server_view.h"
#include "common/com/iunknown.h"
#include "common/com/wide_string.h"

#include <cstdint>

namespace ostrel {

class IServerModule;

class IServerDocument : public IUnknown {
public:
    static constexpr Guid IID = "{AFC2251E-CC50-4C65-B58F-4C87F5F19584}"_guid;

    virtual HResult GetFileName(WideString* fileName) = 0;
    virtual HResult GetKind(WideString* kind) = 0;
    virtual HResult GetModified(bool* modified) = 0;
    virtual HResult SetModified(bool modified) = 0;
    virtual HResult GetViewCount(int32_t* count) = 0;
    virtual HResult GetView(int32_t index, IServerView** view) = 0;
    // The view whose name equals name without regard to case, or none.
    virtual HResult GetViewByName(const WideString& name, IServerView** view) = 0;
    virtual HResult Load() = 0;
    virtual HResult Save() = 0;
    virtual HResult ReleaseFileLock() = 0;
    virtual HResult GetServerModule(IServerModule** module) = 0;
};

// A document's entry for host notifications.
class INotificationReceiver : public IUnknown {
public:
    static constexpr Guid IID = "{5759D0FD-E8CE-4031-B7C3-8869D64035B8}"_guid;
    virtual HResult ReceiveNotification(INotification* notification) = 0;
};

} // namespace ostrel
