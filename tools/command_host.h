// TCommandHost: the host client that ostrel-tool gives the production
// controller when it works without the host application: the options read
// as their defaults and nothing is written, server libraries loaded from the
// install's library folders; no window, portal dialog, processes or
// periodic calls.
#pragma once

#include "api/host/client.h"
#include "common/com/com_object.h"

namespace ostrel::tool {

class TCommandHost : public TComObject<IClient> {
public:
    HResult GetMainWindowHandle(TWindowHandle*) override { return E_NOTIMPL; }
    HResult BroadcastNotification(INotification*) override { return S_OK; }
    HResult GetOptionsReader(const WideString& serverName, int32_t flags,
                             IOptionsReader** reader) override;
    HResult GetOptionsWriter(const WideString&, IOptionsWriter**) override { return E_NOTIMPL; }
    HResult GetPortalConnection(IHostPortal**) override { return E_NOTIMPL; }
    HResult GetRecordEditingMode(bool* enabled) override;
    HResult RunProcess(const WideString&, const WideString&, int32_t, int32_t) override {
        return E_NOTIMPL;
    }
    // Opens lib<name in lower case>.so; the library stays loaded.
    HResult LoadServer(const WideString& serverName, int32_t* loaded) override;
    HResult RegisterPeriodicCall(IPeriodicCallback*, int32_t, int32_t, int32_t*) override {
        return E_NOTIMPL;
    }
    HResult UnregisterPeriodicCall(int32_t) override { return E_NOTIMPL; }
    HResult GetImmediateRelease(bool*) override { return E_NOTIMPL; }
    HResult GetCommandTarget(ICommandTarget**) override { return E_NOTIMPL; }
};

} // namespace ostrel::tool
