// The host's sign-in over the portal cache library: the library's
// IPortalConnection signs in and out, its IPortalAccess says whether a
// session is open.
#pragma once

#include "api/portal/portal_cache_library.h"
#include "platform/hostapp/portal_sign_in.h"

namespace ostrel {

class TCachePortalSignIn : public IPortalSignIn {
public:
    explicit TCachePortalSignIn(TPortalCacheLibrary& library = TPortalCacheLibrary::Default());
    bool SignedIn() override;
    TSignInAttempt SignIn(const std::string& address, const std::string& user,
                          const std::string& password) override;
    void SignOut() override;

private:
    TPortalCacheLibrary& library_;
};

} // namespace ostrel
