// A test suite sharing one epm-server that holds the demonstration factory
// (creating its database hashes passwords, which takes a moment), with the
// cache library's files kept in the server's temporary folder; and a station
// signed in to it with its production data loaded.
#pragma once

#include "production/ostrel.h"
#include "tests/support/test_server.h"

#include <gtest/gtest.h>
#include <string>

namespace ostrel::testing {

class DemoPortalSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    // Signs the station's portal in as a demonstration account and loads the
    // production data; a failure fails the test.
    static void SignInAndLoad(TOstrel& ostrel, const std::string& user);

    static TTestServer* server_;
};

} // namespace ostrel::testing
