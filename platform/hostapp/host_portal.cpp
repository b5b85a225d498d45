#include "platform/hostapp/host_portal.h"

#include "api/host/notification_objects.h"
#include "common/com/guard.h"

namespace ostrel {

THostPortal::THostPortal(std::unique_ptr<IPortalSignIn> signIn, QString address,
                         TBroadcast broadcast, TPrompt prompt, TShowError showError)
    : signIn_(std::move(signIn)), address_(std::move(address)), broadcast_(std::move(broadcast)),
      prompt_(std::move(prompt)), showError_(std::move(showError)) {}

bool THostPortal::SignedIn() const {
    return signIn_ != nullptr && signIn_->SignedIn();
}

HResult THostPortal::GetSignedIn(bool* signedIn) {
    return GuardCall([&] {
        RequirePointer(signedIn);
        *signedIn = SignedIn();
    });
}

HResult THostPortal::SignIn(int32_t, int32_t, int32_t) {
    return GuardCall([&] {
        QString address = address_;
        QString user = user_;
        QString password;
        if (!prompt_(address, user, password)) {
            return;
        }
        std::string message;
        if (!SignInWith(address, user, password, message)) {
            showError_(message);
        }
    });
}

HResult THostPortal::GetUserName(WideString* name) {
    return GuardCall([&] {
        RequirePointer(name);
        *name = SignedIn() ? WideString(user_.toStdU16String()) : WideString();
    });
}

bool THostPortal::SignInWith(const QString& address, const QString& user, const QString& password,
                             std::string& message) {
    address_ = address;
    user_ = user;
    if (signIn_ == nullptr) {
        message = "No portal cache library (libportalcache.so) is available to sign in with.";
        return false;
    }
    if (SignedIn()) {
        SignOut();
    }
    TSignInAttempt attempt =
        signIn_->SignIn(address.toStdString(), user.toStdString(), password.toStdString());
    message = attempt.Message;
    if (attempt.SignedIn) {
        broadcast_(
            MakeNotification<TNotificationWithCode<IPortalNotification>>(kPortalSignedIn).Get());
    }
    return attempt.SignedIn;
}

void THostPortal::SignOut() {
    if (!SignedIn()) {
        return;
    }
    signIn_->SignOut();
    broadcast_(
        MakeNotification<TNotificationWithCode<IPortalNotification>>(kPortalSignedOut).Get());
}

} // namespace ostrel
