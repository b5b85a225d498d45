// Signing in to a local demonstration portal: the sign-in dialog offers the
// operator account of the portal's passwords file, so that the operator only
// confirms it.
#include "platform/hostapp/host_application.h"
#include "platform/hostapp/host_portal.h"
#include "platform/hostapp/sign_in_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Records the credentials it is given and signs in with any.
class TRecordingSignIn : public IPortalSignIn {
public:
    explicit TRecordingSignIn(std::vector<std::string>& attempts) : attempts_(attempts) {}
    bool SignedIn() override { return signedIn_; }
    TSignInAttempt SignIn(const std::string&, const std::string& user,
                          const std::string& password) override {
        attempts_.push_back(user + "/" + password);
        signedIn_ = true;
        return {true, {}};
    }
    void SignOut() override { signedIn_ = false; }

private:
    std::vector<std::string>& attempts_;
    bool signedIn_ = false;
};

class DemoAccountTest : public ::testing::Test {
protected:
    QString WriteFile(const QByteArray& text) {
        QString path = folder_.filePath("portal.db.passwords");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    QTemporaryDir folder_;
};

TEST_F(DemoAccountTest, TheFirstOperatorOfThePasswordsFileIsOffered) {
    const struct {
        const char* Name;
        QByteArray Text;
        const char* User;
        const char* Password;
    } cases[] = {
        {"demonstration file", "operator operator s3cr3t\neditor editor 0th3r\n", "operator",
         "s3cr3t"},
        {"editor first", "editor editor 0th3r\nanna operator pw\n", "anna", "pw"},
        {"no operator", "editor editor 0th3r\n", "", ""},
        {"malformed lines", "operator\noperator operator\n\n", "", ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        TDemoAccount account = ReadDemoAccount(WriteFile(test.Text));
        EXPECT_EQ(account.User.toStdString(), test.User);
        EXPECT_EQ(account.Password.toStdString(), test.Password);
    }
    EXPECT_TRUE(ReadDemoAccount(folder_.filePath("missing")).User.isEmpty());
    EXPECT_TRUE(ReadDemoAccount("").User.isEmpty());
}

TEST_F(DemoAccountTest, SigningInOnlyConfirmsTheOfferedAccount) {
    std::vector<std::string> attempts;
    THostOptions options;
    options.LibraryFolder = OSTREL_BINARY_DIR "/lib";
    options.OptionsFolder = folder_.path();
    options.DemoAccounts = WriteFile("operator operator s3cr3t\n");
    THostApplication host(options, std::make_unique<TRecordingSignIn>(attempts));

    QString offeredUser;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TSignInDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        offeredUser = dialog->findChild<QLineEdit*>("Edit_UserName")->text();
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    host.Portal().SignIn(1, 0, 0);
    EXPECT_EQ(offeredUser.toStdString(), "operator");
    EXPECT_EQ(attempts, std::vector<std::string>{"operator/s3cr3t"});
}

} // namespace
} // namespace ostrel
