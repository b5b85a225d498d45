#include "platform/hostapp/sign_in_dialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace ostrel {

TSignInDialog::TSignInDialog(const QString& address, const QString& user, QWidget* parent)
    : QDialog(parent), address_(new QLineEdit(address, this)), user_(new QLineEdit(user, this)),
      password_(new QLineEdit(this)) {
    setObjectName("TSignInDialog");
    setWindowTitle("Sign In to the Portal");
    address_->setObjectName("Edit_PortalAddress");
    user_->setObjectName("Edit_UserName");
    password_->setObjectName("Edit_Password");
    password_->setEchoMode(QLineEdit::Password);
    address_->setMinimumWidth(280);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("Sign In");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow("Portal address", address_);
    form->addRow("User name", user_);
    form->addRow("Password", password_);
    form->addRow(buttons);
    (user.isEmpty() ? user_ : password_)->setFocus();
}

QString TSignInDialog::Address() const {
    return address_->text().trimmed();
}
QString TSignInDialog::User() const {
    return user_->text().trimmed();
}
QString TSignInDialog::Password() const {
    return password_->text();
}

void TSignInDialog::OfferPassword(const QString& password) {
    password_->setText(password);
}

TDemoAccount ReadDemoAccount(const QString& passwordsFile) {
    QFile file(passwordsFile);
    if (passwordsFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    while (!file.atEnd()) {
        QStringList fields = QString::fromUtf8(file.readLine()).simplified().split(' ');
        if (fields.size() == 3 && fields[1] == "operator") {
            return {fields[0], fields[2]};
        }
    }
    return {};
}

} // namespace ostrel
