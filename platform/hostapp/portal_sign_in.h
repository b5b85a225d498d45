// IPortalSignIn: how the host application signs in to and out of the portal;
// implemented over the portal cache library.
#pragma once

#include <string>

namespace ostrel {

struct TSignInAttempt {
    bool SignedIn = false;
    // Why the attempt failed; empty on success.
    std::string Message;
};

class IPortalSignIn {
public:
    virtual ~IPortalSignIn() = default;
    virtual bool SignedIn() = 0;
    // address: "host:port" or "http://host:port".
    virtual TSignInAttempt SignIn(const std::string& address, const std::string& user,
                                  const std::string& password) = 0;
    virtual void SignOut() = 0;
};

} // namespace ostrel
