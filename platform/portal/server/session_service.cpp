#include "platform/portal/server/session_service.h"

#include "common/com/guard.h"
#include "platform/portal/server/record_tables.h"
#include "platform/portal/server/secrets.h"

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

} // namespace

TSessionService::TSessionService(IPortalStore& store, IClock& clock,
                                 std::chrono::minutes sessionLifetime)
    : store_(store), clock_(clock),
      lifetimeDays_(static_cast<double>(sessionLifetime.count()) / (24.0 * 60.0)) {}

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

TAccount TSessionService::CheckPassword(std::string_view name, std::string_view password) {
    std::optional<TAccount> account = store_.FindAccount(name);
    if (!account || !VerifyPassword(account->PasswordHash, password)) {
        throw ERequestRefused(TRefusal::Unauthorized, "the user name or the password is wrong");
    }
    return *account;
}

ComPtr<IResult_SignIn> TSessionService::SignIn(std::string_view name, std::string_view password) {
    TAccount account = CheckPassword(name, password);
    TDateTime now = clock_.Now();
    std::string token = NewSessionToken();
    TSession session{TokenHash(token), NewGuidText(), account.Name + " " + DateTimeText(now),
                     account.Guid,     now,           now + lifetimeDays_};
    store_.Write([&](IStoreWriter& writer) { writer.AddSession(session); });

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

TCaller TSessionService::AuthenticatePassword(std::string_view name, std::string_view password,
                                              std::string remoteAddress) {
    TAccount account = CheckPassword(name, password);
    return TCaller{TSignedIn{TSession{}, std::move(account)}, std::move(remoteAddress)};
}

} // namespace ostrel
