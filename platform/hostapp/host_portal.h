// THostPortal: the portal connection the host shares with its plug-ins. Sign
// in prompts for the portal address, user name and password; a change of the
// sign-in state is broadcast as a portal notification (code 0 after signing
// in, 1 after signing out).
#pragma once

#include "api/host/host_portal.h"
#include "api/host/notification.h"
#include "common/com/com_object.h"
#include "platform/hostapp/portal_sign_in.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>

namespace ostrel {

class THostPortal : public TComObject<IHostPortal> {
public:
    using TBroadcast = std::function<void(INotification*)>;
    // Asks for address, user and password; false when the operator cancels.
    using TPrompt = std::function<bool(QString& address, QString& user, QString& password)>;
    // Tells the operator why signing in failed.
    using TShowError = std::function<void(const std::string& text)>;

    // signIn may be null: no portal cache library is available, and every
    // attempt fails saying so.
    THostPortal(std::unique_ptr<IPortalSignIn> signIn, QString address, TBroadcast broadcast,
                TPrompt prompt, TShowError showError);

    HResult GetSignedIn(bool* signedIn) override;
    HResult SignIn(int32_t mode, int32_t reserved1, int32_t reserved2) override;
    HResult GetUserName(WideString* name) override;

    // Both broadcast on success only.
    bool SignInWith(const QString& address, const QString& user, const QString& password,
                    std::string& message);
    void SignOut();
    bool SignedIn() const;
    const QString& Address() const { return address_; }

private:
    std::unique_ptr<IPortalSignIn> signIn_;
    QString address_;
    QString user_;
    TBroadcast broadcast_;
    TPrompt prompt_;
    TShowError showError_;
};

} // namespace ostrel
