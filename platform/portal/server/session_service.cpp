#include "platform/portal/server/session_service.h"

#include "common/com/guard.h"
#include "platform/portal/server/record_tables.h"
#include "platform/portal/server/secrets.h"

#include <algorithm>
#include <cctype>

namespace ostrel {

namespace {

constexpr size_t kMaxNameLength = 64;

bool PrintableName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) {
        return false;
    }
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

double Days(std::chrono::seconds duration) {
    return static_cast<double>(duration.count()) / (24.0 * 60.0 * 60.0);
}

std::string NameKey(std::string_view name) {
    std::string key = "name ";
    for (char c : name) {
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

// The time until which the key's wrong passwords make it wait: none for the
// first few, then twice as long for each further one up to the longest wait,
// from the last one on.
TDateTime WaitUntil(const TWrongPasswords& wrong) {
    if (wrong.Count <= TSessionService::kFreeWrongPasswords) {
        return 0;
    }
    int doublings = std::min(wrong.Count - TSessionService::kFreeWrongPasswords - 1, 16);
    auto wait = std::min(TSessionService::kFirstWait * (int64_t{1} << doublings),
                         TSessionService::kLongestWait);
    return wrong.LastWrong + Days(std::chrono::duration_cast<std::chrono::seconds>(wait));
}

} // namespace

TSessionService::TSessionService(IPortalStore& store, IClock& clock,
                                 std::chrono::minutes sessionLifetime, TPasswordCheck passwordCheck)
    : store_(store), clock_(clock),
      lifetimeDays_(static_cast<double>(sessionLifetime.count()) / (24.0 * 60.0)),
      passwordCheck_(passwordCheck ? std::move(passwordCheck) : TPasswordCheck(&VerifyPassword)),
      dummyHash_(HashPassword(NewPassword(24))) {}

void TSessionService::AddAccount(std::string_view name, std::string_view password,
                                 TAccountRole role) {
    if (!PrintableName(name)) {
        throw ERequestRefused(TRefusal::BadRequest,
                              "a user name is 1 to 64 printable characters without blanks");
    }
    if (password.empty()) {
        throw ERequestRefused(TRefusal::BadRequest, "the password is empty");
    }
    TAccount account{NewGuidText(), std::string(name), HashPassword(password), role};
    try {
        store_.Write([&](IStoreWriter& writer) { writer.AddAccount(account); });
    } catch (const EStoreConflict& conflict) {
        throw ERequestRefused(TRefusal::Conflict, conflict.what());
    }
}

TAccount TSessionService::CheckPassword(std::string_view name, std::string_view password,
                                        std::string_view remoteAddress) {
    std::vector<std::string> keys{NameKey(name)};
    if (!remoteAddress.empty()) {
        keys.push_back("address " + std::string(remoteAddress));
    }
    CheckNotWaiting(keys);
    EnterPasswordCheck();
    std::optional<TAccount> account;
    bool matches = false;
    try {
        account = store_.FindAccount(name);
        matches = passwordCheck_(account ? account->PasswordHash : dummyHash_, password) && account;
    } catch (...) {
        LeavePasswordCheck();
        throw;
    }
    LeavePasswordCheck();
    if (!matches) {
        TDateTime now = clock_.Now();
        store_.Write([&](IStoreWriter& writer) {
            writer.CountWrongPassword(keys, now, now - Days(kForgetWrongAfter), kMaxCounted);
        });
        throw ERequestRefused(TRefusal::Unauthorized, "the user name or the password is wrong");
    }
    return *account;
}

void TSessionService::EnterPasswordCheck() {
    std::unique_lock lock(checksMutex_);
    if (runningChecks_ >= kConcurrentPasswordChecks && waitingChecks_ >= kWaitingPasswordChecks) {
        throw ERequestRefused(TRefusal::Busy, "too many sign-ins at once: try again shortly");
    }
    ++waitingChecks_;
    checkDone_.wait(lock, [&] { return runningChecks_ < kConcurrentPasswordChecks; });
    --waitingChecks_;
    ++runningChecks_;
}

void TSessionService::LeavePasswordCheck() {
    {
        std::lock_guard lock(checksMutex_);
        --runningChecks_;
    }
    checkDone_.notify_one();
}

void TSessionService::CheckNotWaiting(const std::vector<std::string>& keys) {
    TDateTime now = clock_.Now();
    for (const std::string& key : keys) {
        std::optional<TWrongPasswords> wrong = store_.FindWrongPasswords(key);
        if (wrong && WaitUntil(*wrong) > now) {
            throw ERequestRefused(TRefusal::TooManyTries,
                                  "too many wrong passwords: wait a little and try again");
        }
    }
}

ComPtr<IResult_SignIn> TSessionService::SignIn(std::string_view name, std::string_view password,
                                               std::string_view remoteAddress) {
    TAccount account = CheckPassword(name, password, remoteAddress);
    TDateTime now = clock_.Now();
    std::string token = NewSessionToken();
    TSession session{TokenHash(token), NewGuidText(), account.Name + " " + DateTimeText(now),
                     account.Guid,     now,           now + lifetimeDays_};
    store_.Write([&](IStoreWriter& writer) {
        writer.ClearWrongPasswords(NameKey(name));
        writer.AddSession(session);
    });

    auto result = NewRecord<TResult_SignIn>();
    result->SetSuccess(1);
    result->SetMessage(WideString::FromUtf8("signed in as " + account.Name));
    result->SetSessionToken(WideString::FromUtf8(token));
    result->SetSessionGUID(WideString::FromUtf8(session.Guid));
    result->SetSessionName(WideString::FromUtf8(session.Name));
    result->SetUserGUID(WideString::FromUtf8(account.Guid));
    result->SetUserName(WideString::FromUtf8(account.Name));
    result->SetCanEditDefinitions(account.Role == TAccountRole::Editor ? 1 : 0);
    result->SetExpiresAt(session.ExpiresAt);
    return result;
}

void TSessionService::SignOut(std::string_view token) {
    std::string hash = TokenHash(token);
    store_.Write([&](IStoreWriter& writer) { writer.DeleteSession(hash); });
}

TCaller TSessionService::Authenticate(std::string_view token, std::string remoteAddress) {
    if (token.empty()) {
        throw ERequestRefused(TRefusal::Unauthorized, "no session: sign in first");
    }
    std::optional<TSignedIn> signedIn = store_.FindSession(TokenHash(token));
    if (!signedIn) {
        throw ERequestRefused(TRefusal::Unauthorized, "unknown session: sign in again");
    }
    if (signedIn->Session.ExpiresAt <= clock_.Now()) {
        throw ERequestRefused(TRefusal::Unauthorized, "the session has expired: sign in again");
    }
    return TCaller{std::move(*signedIn), std::move(remoteAddress)};
}

} // namespace ostrel
