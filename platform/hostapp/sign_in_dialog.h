// TSignInDialog: asks for the portal address, the user name and the password;
// and the demonstration account a local demonstration portal offers.
#pragma once

#include <QDialog>

class QLineEdit;

namespace ostrel {

class TSignInDialog : public QDialog {
    Q_OBJECT
public:
    TSignInDialog(const QString& address, const QString& user, QWidget* parent = nullptr);

    QString Address() const;
    QString User() const;
    QString Password() const;
    // Fills the password in, so that the account's user only confirms.
    void OfferPassword(const QString& password);

private:
    QLineEdit* address_;
    QLineEdit* user_;
    QLineEdit* password_;
};

struct TDemoAccount {
    QString User;
    QString Password;
};

// The first operator account of a demonstration portal's passwords file
// (lines "user role password"); empty when the file cannot be read or holds
// none.
TDemoAccount ReadDemoAccount(const QString& passwordsFile);

} // namespace ostrel
