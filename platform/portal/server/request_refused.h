// ERequestRefused: how the portal service refuses a request, with the kind
// of refusal (which the HTTP layer turns into a status code) and a message
// for the user.
#pragma once

#include "platform/portal/server/portal_store.h"

#include <stdexcept>
#include <string>

namespace ostrel {

enum class TRefusal {
    BadRequest,   // malformed or unsuitable input
    Unauthorized, // no session, an unknown or expired one, a wrong password
    Forbidden,    // the account's role does not allow the operation
    NotFound,     // no record with that GUID
    Conflict,     // the UniqueID is registered already
    Refused,      // the data does not allow it: unknown kind, closed batch, ...
    TooManyTries, // wrong passwords for the account or from the address: wait
    Busy,         // the password checks are all taken: try again shortly
};

class ERequestRefused : public std::runtime_error {
public:
    ERequestRefused(TRefusal kind, const std::string& message)
        : std::runtime_error(message), kind_(kind) {}
    TRefusal Kind() const { return kind_; }

private:
    TRefusal kind_;
};

// Who is asking: the signed-in account and session, and the client's network
// address.
struct TCaller {
    TSignedIn SignedIn;
    std::string RemoteAddress;
    bool CanEditDefinitions() const { return SignedIn.Account.Role == TAccountRole::Editor; }
};

} // namespace ostrel
