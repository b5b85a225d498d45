/*
 * Creates one test server per suite and points the cache library's XDG cache directory into that
 * server's folder. The server is deleted after the suite. SignInAndLoad signs a station's portal
 * in with the server's address and the user's password, then loads production data.
 */
#include "tests/production/demo_portal_suite.h"

#include <cstdlib>

namespace ostrel::testing {

TTestServer* DemoPortalSuite::server_ = nullptr;

void DemoPortalSuite::SetUpTestSuite() {
    server_ = new TTestServer();
    // The overwrite flag 1 replaces any inherited XDG_CACHE_HOME, and this runs before any test of
    // the suite builds a station.
    setenv("XDG_CACHE_HOME", (server_->Folder() / "cache").c_str(), 1);
}

void DemoPortalSuite::TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
}

void DemoPortalSuite::SignInAndLoad(TOstrel& ostrel, const std::string& user) {
    ComPtr<IPortalConnection> connection = ostrel.Portal().As<IPortalConnection>();
    ASSERT_TRUE(connection);
    WideString message;
    // The server's explanation lands in message and is streamed only when the sign-in does not
    // return S_OK.
    ASSERT_EQ(connection->SignIn(WideString::FromUtf8(server_->Address()),
                                 WideString::FromUtf8(user),
                                 WideString::FromUtf8(server_->Password(user)), &message),
              S_OK)
        << message.ToUtf8();
    ostrel.LoadProductionData(1);
    ASSERT_TRUE(ostrel.IsCacheReady());
}

} // namespace ostrel::testing
