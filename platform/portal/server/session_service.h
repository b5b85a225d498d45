// TSessionService: accounts, sign-in and sign-out, and the session check that
// every request passes.
#pragma once

#include "common/services/clock.h"
#include "platform/portal/protocol/sign_in_result.h"
#include "platform/portal/server/request_refused.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class TSessionService {
public:
    // Compares a password with a stored hash; the argon2id check unless a
    // test counts or holds the checks.
    using TPasswordCheck = std::function<bool(const std::string& hash, std::string_view password)>;

    TSessionService(IPortalStore& store, IClock& clock, std::chrono::minutes sessionLifetime,
                    TPasswordCheck passwordCheck = {});

    // A new account with an argon2id hash of the password. Refuses an empty
    // or unprintable name, a name in use and an empty password.
    void AddAccount(std::string_view name, std::string_view password, TAccountRole role);

    // A new session for the account; the same refusal, after the same work,
    // for an unknown name and a wrong password, so that neither the answer
    // nor its time tells which it was. Repeated wrong passwords for a name or
    // from an address make it wait (TooManyTries); they are counted in the
    // store, so every server on the database, and one restarted, counts them
    // together. When every password check is taken and enough wait already,
    // Busy at once.
    ComPtr<IResult_SignIn> SignIn(std::string_view name, std::string_view password,
                                  std::string_view remoteAddress = {});
    // Ends the session of the token; an unknown token is not an error.
    void SignOut(std::string_view token);

    // The caller of a request bearing token; ERequestRefused (Unauthorized)
    // without a token or for an unknown or expired session.
    TCaller Authenticate(std::string_view token, std::string remoteAddress);
    // Password hashes computed at once, and checks that may wait for one.
    static constexpr int kConcurrentPasswordChecks = 4;
    static constexpr int kWaitingPasswordChecks = 16;
    // Wrong passwords for one name or from one address before each further
    // one makes it wait, twice as long each time up to the longest wait.
    static constexpr int kFreeWrongPasswords = 5;
    static constexpr std::chrono::seconds kFirstWait{1};
    static constexpr std::chrono::seconds kLongestWait{300};
    // Wrong passwords older than this are forgotten; the right password
    // forgets those of the name.
    static constexpr std::chrono::minutes kForgetWrongAfter{15};
    // Names and addresses whose wrong passwords are counted at most.
    static constexpr size_t kMaxCounted = 10000;

private:
    TAccount CheckPassword(std::string_view name, std::string_view password,
                           std::string_view remoteAddress);
    // Takes one of the password checks, waiting while the others run;
    // ERequestRefused (Busy) when too many wait already.
    void EnterPasswordCheck();
    void LeavePasswordCheck();
    // TooManyTries while the name or the address must wait.
    void CheckNotWaiting(const std::vector<std::string>& keys);

    IPortalStore& store_;
    IClock& clock_;
    double lifetimeDays_;
    TPasswordCheck passwordCheck_;
    // Compared against for an unknown name: the same work as a known one.
    std::string dummyHash_;
    std::mutex checksMutex_;
    std::condition_variable checkDone_;
    int runningChecks_ = 0;
    int waitingChecks_ = 0;
};

} // namespace ostrel
