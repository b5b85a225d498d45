// Whether the operator is signed in to the portal, as the host's portal
// connection reports it.
#pragma once

namespace ostrel {

class IClient;

// False without a host, without a portal connection or when it fails to
// answer.
bool HostSignedIn(IClient* client);

} // namespace ostrel
