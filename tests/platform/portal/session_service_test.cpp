// Accounts, sign-in and the session check, on the fake clock; wrong passwords
// counted by every server on one database and over a restart, on both stores.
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

enum class TTried { SignedIn, Unauthorized, TooManyTries };

void PrintTo(TTried tried, std::ostream* out) {
    const char* kNames[] = {"signed in", "unauthorized", "too many tries"};
    *out << kNames[static_cast<int>(tried)];
}

// Two servers on one database; the stored "hash" of a test account is its
// password, so that no try pays for argon2id.
class SharedWrongPasswordsTest : public testing::AnyStoreTest {
protected:
    SharedWrongPasswordsTest() {
        store_->Write([](IStoreWriter& writer) {
            writer.AddAccount(TAccount{"{A1}", "op", "right", TAccountRole::Operator});
            writer.AddAccount(TAccount{"{A2}", "other", "right", TAccountRole::Operator});
        });
        Start();
    }

    void Start() {
        second_ = OpenAgain();
        for (IPortalStore* store : {store_.get(), second_.get()}) {
            servers_.push_back(std::make_unique<TSessionService>(
                *store, clock_, std::chrono::minutes(60),
                [](const std::string& hash, std::string_view password) {
                    return hash == password;
                }));
        }
    }
    void Restart() {
        servers_.clear();
        second_.reset();
        store_.reset();
        store_ = OpenAgain();
        Start();
    }

    TTried Try(int server, const char* name, const char* password, const char* address) {
        try {
            servers_.at(server)->SignIn(name, password, address);
            return TTried::SignedIn;
        } catch (const ERequestRefused& refused) {
            EXPECT_TRUE(refused.Kind() == TRefusal::Unauthorized ||
                        refused.Kind() == TRefusal::TooManyTries)
                << refused.what();
            return refused.Kind() == TRefusal::TooManyTries ? TTried::TooManyTries
                                                            : TTried::Unauthorized;
        }
    }

    testing::FakeClock clock_;
    std::unique_ptr<IPortalStore> second_;
    std::vector<std::unique_ptr<TSessionService>> servers_;
};

TEST_P(SharedWrongPasswordsTest, EveryServerCountsTheSameWrongPasswordsAlsoAfterARestart) {
    using namespace std::chrono_literals;
    struct TStep {
        const char* What;
        bool RestartBefore;
        std::chrono::seconds WaitBefore;
        int Server;
        const char* Name;
        const char* Password;
        const char* Address;
        TTried Expected;
    };
    const auto kFree = TSessionService::kFreeWrongPasswords;
    std::vector<TStep> steps;
    for (int i = 0; i < kFree; ++i) {
        steps.push_back({"the free wrong passwords, on either server", false, 0s, i % 2, "op",
                         "wrong", "10.0.0.1", TTried::Unauthorized});
    }
    const TStep kSteps[] = {
        {"one more for the name", false, 0s, kFree % 2, "op", "wrong", "10.0.0.2",
         TTried::Unauthorized},
        {"the name waits on the other server", false, 0s, (kFree + 1) % 2, "op", "right",
         "10.0.0.3", TTried::TooManyTries},
        {"one more from the address", false, 0s, 0, "other", "wrong", "10.0.0.1",
         TTried::Unauthorized},
        {"the address waits on the other server", false, 0s, 1, "other", "right", "10.0.0.1",
         TTried::TooManyTries},
        {"the name still waits after a restart", true, 0s, 0, "op", "right", "10.0.0.3",
         TTried::TooManyTries},
        {"after the first wait", false, TSessionService::kFirstWait, 1, "op", "right", "10.0.0.3",
         TTried::SignedIn},
        {"a wrong password after the right one", false, 0s, 0, "op", "wrong", "10.0.0.3",
         TTried::Unauthorized},
        {"the right one cleared the name's count", false, 0s, 1, "op", "right", "10.0.0.3",
         TTried::SignedIn},
        {"one more from the address, long after", false, TSessionService::kForgetWrongAfter, 1,
         "other", "wrong", "10.0.0.1", TTried::Unauthorized},
        {"the address's old ones were forgotten", false, 0s, 0, "other", "right", "10.0.0.1",
         TTried::SignedIn},
    };
    steps.insert(steps.end(), std::begin(kSteps), std::end(kSteps));
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.What);
        if (step.RestartBefore) {
            Restart();
        }
        clock_.Advance(step.WaitBefore);
        EXPECT_EQ(Try(step.Server, step.Name, step.Password, step.Address), step.Expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, SharedWrongPasswordsTest,
                         ::testing::Values(testing::TStoreKind::Sqlite,
                                           testing::TStoreKind::Postgres),
                         [](const auto& info) { return testing::StoreKindName(info.param); });

} // namespace
} // namespace ostrel
