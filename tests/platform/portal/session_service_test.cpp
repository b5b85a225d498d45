// Accounts, sign-in and the session check, on the fake clock.
#include "platform/portal/server/session_service.h"
#include "store_fixture.h"

namespace ostrel {
namespace {

class SessionServiceTest : public testing::StoreTest {
protected:
    TSessionService sessions_{*store_, clock_, std::chrono::minutes(60)};
};

std::string Token(const ComPtr<IResult_SignIn>& result) {
    WideString token;
    result->GetSessionToken(&token);
    return token.ToUtf8();
}

TRefusal RefusalOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ERequestRefused& refused) {
        return refused.Kind();
    }
    ADD_FAILURE() << "not refused";
    return TRefusal::BadRequest;
}

TEST_F(SessionServiceTest, PasswordsAreStoredAsArgon2idHashes) {
    sessions_.AddAccount("alice", "s3cret pass", TAccountRole::Editor);
    std::optional<TAccount> account = store_->FindAccount("ALICE");
    ASSERT_TRUE(account);
    EXPECT_TRUE(account->PasswordHash.starts_with("$argon2id$")) << account->PasswordHash;
    EXPECT_EQ(account->PasswordHash.find("s3cret"), std::string::npos);

    struct Case {
        const char* Why;
        const char* Name;
        const char* Password;
        TRefusal Refusal;
    };
    const Case kCases[] = {
        {"name taken, other case", "Alice", "x", TRefusal::Conflict},
        {"empty name", "", "x", TRefusal::BadRequest},
        {"blank in name", "a b", "x", TRefusal::BadRequest},
        {"empty password", "bob", "", TRefusal::BadRequest},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(
            RefusalOf([&] { sessions_.AddAccount(c.Name, c.Password, TAccountRole::Operator); }),
            c.Refusal);
    }
}

TEST_F(SessionServiceTest, SessionsAreCheckedAndRunOut) {
    sessions_.AddAccount("op", "pw-1234", TAccountRole::Operator);
    EXPECT_EQ(RefusalOf([&] { sessions_.SignIn("op", "wrong"); }), TRefusal::Unauthorized);
    EXPECT_EQ(RefusalOf([&] { sessions_.SignIn("nobody", "pw-1234"); }), TRefusal::Unauthorized);

    ComPtr<IResult_SignIn> first = sessions_.SignIn("op", "pw-1234");
    ComPtr<IResult_SignIn> second = sessions_.SignIn("op", "pw-1234");
    EXPECT_EQ(Token(first).size(), 64u);
    EXPECT_NE(Token(first), Token(second));
    uint8_t canEdit = 1;
    first->GetCanEditDefinitions(&canEdit);
    EXPECT_EQ(canEdit, 0);

    TCaller caller = sessions_.Authenticate(Token(first), "127.0.0.1");
    EXPECT_EQ(caller.SignedIn.Account.Name, "op");
    EXPECT_FALSE(caller.CanEditDefinitions());
    EXPECT_EQ(RefusalOf([&] { sessions_.Authenticate("", "x"); }), TRefusal::Unauthorized);
    EXPECT_EQ(RefusalOf([&] { sessions_.Authenticate("f00", "x"); }), TRefusal::Unauthorized);

    sessions_.SignOut(Token(second));
    EXPECT_EQ(RefusalOf([&] { sessions_.Authenticate(Token(second), "x"); }),
              TRefusal::Unauthorized);

    clock_.Advance(std::chrono::minutes(59));
    EXPECT_NO_THROW(sessions_.Authenticate(Token(first), "x"));
    clock_.Advance(std::chrono::minutes(1));
    EXPECT_EQ(RefusalOf([&] { sessions_.Authenticate(Token(first), "x"); }),
              TRefusal::Unauthorized);
}

} // namespace
} // namespace ostrel
