// Signs the benchmarks' controller in to their epm-server as the
// demonstration factory's operator and loads the production classes.
#pragma once

#include "production/ostrel.h"
#include "tests/support/test_server.h"
#include "tests/support/wide_text.h"

#include <cstdio>

namespace ostrel::benchmarks {

// False, after saying why, when the server refused the sign-in.
inline bool SignInAndLoad(TOstrel& ostrel, const testing::TTestServer& server) {
    using testing::W;
    ComPtr<IPortalConnection> connection = ostrel.Portal().As<IPortalConnection>();
    WideString message;
    if (!connection || connection->SignIn(W(server.Address()), W("operator"),
                                          W(server.Password("operator")), &message) != S_OK) {
        std::fprintf(stderr, "sign-in failed: %s\n", message.ToUtf8().c_str());
        return false;
    }
    ostrel.LoadProductionData(1);
    return true;
}

} // namespace ostrel::benchmarks
