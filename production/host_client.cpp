#include "production/host_client.h"

namespace ostrel {

namespace {
IClient*& Client() {
    static IClient* client = nullptr;
    return client;
}
} // namespace

IClient* HostClient() {
    return Client();
}

void SetHostClient(IClient* client) {
    Client() = client;
}

} // namespace ostrel
