// The host that the station's forms are tested under: its portal connection
// signs in to the demonstration factory's epm-server through the station's
// real portal session, and it reports record-editing mode as a test sets it.
#pragma once

#include "api/host/host_portal.h"
#include "common/com/com_object.h"
#include "production/ostrel.h"
#include "tests/production/station_fixture.h"
#include "tests/support/test_server.h"
#include "tests/support/wide_text.h"

#include <functional>
#include <string>

namespace ostrel::testing {

// The host's portal connection over the station's real portal session:
// signing in is the operator typing the account's password into the host's
// dialog; a wrong password fails as the portal refuses it.
class TServerPortal : public TComObject<IHostPortal> {
public:
    HResult GetSignedIn(bool* signedIn) override {
        *signedIn = Station->IsSignedIn();
        return S_OK;
    }
    HResult SignIn(int32_t, int32_t, int32_t) override {
        ++SignInAttempts;
        WideString message;
        ComPtr<IPortalConnection> connection = Station->Portal().As<IPortalConnection>();
        if (Succeeded(connection->SignIn(W(Address), W(User), W(Password), &message)) &&
            OnSignedIn) {
            OnSignedIn();
        }
        return S_OK;
    }
    HResult GetUserName(WideString* name) override {
        *name = Station->IsSignedIn() ? W(User) : WideString();
        return S_OK;
    }

    TOstrel* Station = nullptr;
    std::string Address;
    std::string User;
    std::string Password;
    int SignInAttempts = 0;
    // The host's broadcast of a successful sign-in.
    std::function<void()> OnSignedIn;
};

class TStationHost : public TRecordingHost {
public:
    HResult GetPortalConnection(IHostPortal** connection) override {
        *connection = ComPtr<IHostPortal>(Portal.Get()).Detach();
        return S_OK;
    }
    HResult GetRecordEditingMode(bool* enabled) override {
        *enabled = RecordEditing;
        return S_OK;
    }

    ComPtr<TServerPortal> Portal{new TServerPortal};
    bool RecordEditing = false;
};

// A host whose portal connection signs the station in to the server as the
// demonstration factory's operator.
inline ComPtr<TStationHost> OperatorHost(TOstrel& station, const TTestServer& server) {
    ComPtr<TStationHost> host(new TStationHost);
    TServerPortal& portal = *host->Portal;
    portal.Station = &station;
    portal.Address = server.Address();
    portal.User = "operator";
    portal.Password = server.Password("operator");
    return host;
}

} // namespace ostrel::testing
