/*
 * Keeps the host module and owner window in one function-local static, so they exist from first
 * use without any separate initialization; the client goes through the production library's setter
 * instead.
 */
#include "plugin/host_references.h"

namespace ostrel {

namespace {
struct THostReferences {
    IServerModule* Module = nullptr;
    TWindowHandle Owner = nullptr;
};

THostReferences& References() {
    static THostReferences references;
    return references;
}
} // namespace

IServerModule* HostModule() {
    return References().Module;
}
TWindowHandle OwnerWindow() {
    return References().Owner;
}

void SetHostReferences(IClient* client, IServerModule* module) {
    SetHostClient(client);
    References().Module = module;
}

void SetOwnerWindow(TWindowHandle owner) {
    References().Owner = owner;
}

void ClearHostReferences() {
    SetHostClient(nullptr);
    References() = {};
}

} // namespace ostrel
