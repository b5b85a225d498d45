// TPortalCallManager: keeps the portal calls the cache library registers, so
// that a call can be handed its payload and every call learns when its
// manager goes away. Calls are told apart by their keys, compared without
// regard to letter case. Reference counted; the last Release frees it.
#pragma once

#include "common/com/com_ptr.h"
#include "production/portal_call.h"

#include <vector>

namespace ostrel {

class TPortalCallManager : public IPortalCallManager {
public:
    TPortalCallManager() = default;
    // Calls ManagerClosing on every registered call, in registration order.
    virtual ~TPortalCallManager();
    TPortalCallManager(const TPortalCallManager&) = delete;
    TPortalCallManager& operator=(const TPortalCallManager&) = delete;

    HResult QueryInterface(const Guid& iid, void** object) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // Adds the call unless one with the same key is registered; a new call
    // is then attached to this manager.
    HResult RegisterCall(IPortalCall* call, bool* added) override;
    HResult UnregisterCall(IPortalCall* call, bool* found) override;
    // Delivers the payload to the call given when a call with its key is
    // registered; without call or payload nothing is looked up.
    HResult DeliverToCall(IPortalCall* call, IUnknown* payload, bool* found) override;

    size_t CallCount() const { return calls_.size(); }

private:
    // Position of the first registered call whose key matches call's.
    std::vector<ComPtr<IPortalCall>>::iterator FindByKey(IPortalCall* call);

    TRefCount refs_;
    std::vector<ComPtr<IPortalCall>> calls_;
};

} // namespace ostrel
