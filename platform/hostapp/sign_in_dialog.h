// TSignInDialog: asks for the portal address, the user name and the password.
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

private:
    QLineEdit* address_;
    QLineEdit* user_;
    QLineEdit* password_;
};

} // namespace ostrel
