// The portal calls the cache library may register with the station's call
// managers, and the manager's side of that contract. Interfaces in slot order.
#pragma once

#include "common/com/iunknown.h"
#include "common/com/wide_string.h"

namespace ostrel {

class IPortalCallManager;

// A portal call, implemented outside the plug-in.
class IPortalCall : public IUnknown {
public:
    using BaseInterface = IUnknown;
    static constexpr Guid IID = "{56C15862-7925-4C3C-B1E2-6C2E18724619}"_guid;

    // The key that identifies the call among a manager's calls.
    virtual HResult GetCallKey(WideString* key) = 0;
    // The two operations of the call that the station does not use.
    virtual HResult GetCallName(WideString* name) = 0;
    virtual HResult Cancel() = 0;
    // The manager the call is registered with.
    virtual HResult AttachManager(IPortalCallManager* manager) = 0;
    // The manager is going away; the call must not use it any more.
    virtual HResult ManagerClosing() = 0;
    virtual HResult Deliver(IUnknown* payload) = 0;
};

class IPortalCallManager : public IUnknown {
public:
    using BaseInterface = IUnknown;
    static constexpr Guid IID = "{E8F2DAF3-FC2E-4365-95A8-1DFAF033D6DE}"_guid;

    virtual HResult RegisterCall(IPortalCall* call, bool* added) = 0;
    virtual HResult UnregisterCall(IPortalCall* call, bool* found) = 0;
    virtual HResult DeliverToCall(IPortalCall* call, IUnknown* payload, bool* found) = 0;
};

} // namespace ostrel
