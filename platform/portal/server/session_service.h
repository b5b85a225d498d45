// TSessionService: accounts, sign-in and sign-out, and the session check that
// every request passes.
#pragma once

#include "common/services/clock.h"
#include "platform/portal/protocol/sign_in_result.h"
#include "platform/portal/server/request_refused.h"

#include <chrono>
#include <string>
#include <string_view>

namespace ostrel {

class TSessionService {
public:
    TSessionService(IPortalStore& store, IClock& clock, std::chrono::minutes sessionLifetime);

    // A new account with an argon2id hash of the password. Refuses an empty
    // or unprintable name, a name in use and an empty password.
    void AddAccount(std::string_view name, std::string_view password, TAccountRole role);

    // A new session for the account; the same refusal for an unknown name
    // and a wrong password, so that the answer does not tell which it was.
    ComPtr<IResult_SignIn> SignIn(std::string_view name, std::string_view password);
    // Ends the session of the token; an unknown token is not an error.
    void SignOut(std::string_view token);

    // The caller of a request bearing token; ERequestRefused (Unauthorized)
    // without a token or for an unknown or expired session.
    TCaller Authenticate(std::string_view token, std::string remoteAddress);
    // The caller for a user name and password (HTTP basic authentication of
    // the record pages, which a browser opens without a session).
    TCaller AuthenticatePassword(std::string_view name, std::string_view password,
                                 std::string remoteAddress);

private:
    TAccount CheckPassword(std::string_view name, std::string_view password);

    IPortalStore& store_;
    IClock& clock_;
    double lifetimeDays_;
};

} // namespace ostrel
