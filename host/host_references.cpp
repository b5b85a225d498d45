#include "host/host_references.h"

namespace ostrel {

namespace {
struct THostReferences {
    IClient* Client = nullptr;
    IServerModule* Module = nullptr;
    TWindowHandle Owner = nullptr;
};

THostReferences& References() {
    static THostReferences references;
    return references;
}
} // namespace

IClient* HostClient() {
    return References().Client;
}
IServerModule* HostModule() {
    return References().Module;
}
TWindowHandle OwnerWindow() {
    return References().Owner;
}

void SetHostReferences(IClient* client, IServerModule* module) {
    References().Client = client;
    References().Module = module;
}

void SetOwnerWindow(TWindowHandle owner) {
    References().Owner = owner;
}

void ClearHostReferences() {
    References() = {};
}

} // namespace ostrel
