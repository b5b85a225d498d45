#include "production/host_client.h"

#include <stdexcept>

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

IClient& RequireHostClient() {
    if (Client() == nullptr) {
        throw std::logic_error("no host client");
    }
    return *Client();
}

void SetHostClient(IClient* client) {
    Client() = client;
}

} // namespace ostrel
