/*
 * Asks the host's portal connection whether the operator is signed in, answering false when the
 * client, the connection or the query fails.
 */
#include "station/host_sign_in.h"

#include "api/host/client.h"
#include "common/com/com_ptr.h"

namespace ostrel {

bool HostSignedIn(IClient* client) {
    ComPtr<IHostPortal> portal;
    if (client == nullptr || Failed(client->GetPortalConnection(portal.Out())) || !portal) {
        return false;
    }
    bool signedIn = false;
    return Succeeded(portal->GetSignedIn(&signedIn)) && signedIn;
}

} // namespace ostrel
