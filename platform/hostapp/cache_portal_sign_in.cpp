#include "platform/hostapp/cache_portal_sign_in.h"

namespace ostrel {

TCachePortalSignIn::TCachePortalSignIn(TPortalCacheLibrary& library) : library_(library) {}

bool TCachePortalSignIn::SignedIn() {
    ComPtr<IPortalAccess> portal = library_.Portal();
    bool signedIn = false;
    return portal && Succeeded(portal->GetSignedIn(&signedIn)) && signedIn;
}

TSignInAttempt TCachePortalSignIn::SignIn(const std::string& address, const std::string& user,
                                          const std::string& password) {
    ComPtr<IPortalConnection> connection = library_.Portal().As<IPortalConnection>();
    if (!connection) {
        return {false, "No portal cache library (libportalcache.so) is available to sign in with."};
    }
    WideString message;
    HResult status = connection->SignIn(WideString::FromUtf8(address), WideString::FromUtf8(user),
                                        WideString::FromUtf8(password), &message);
    if (Succeeded(status)) {
        return {true, {}};
    }
    std::string reason = message.ToUtf8();
    return {false, reason.empty() ? StatusText(status) : reason};
}

void TCachePortalSignIn::SignOut() {
    if (ComPtr<IPortalConnection> connection = library_.Portal().As<IPortalConnection>()) {
        connection->SignOut();
    }
}

} // namespace ostrel
