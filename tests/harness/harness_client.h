// THarnessClient: the host's IClient held in memory for tests: options in
// maps, and a record of every notification, process run, server load and
// periodic-call registration. Notifications reach the modules the harness
// has loaded; a process of a loaded server runs through its launcher.
#pragma once

#include "api/host/client.h"
#include "api/host/server_module.h"
#include "common/com/com_object.h"
#include "common/com/com_ptr.h"
#include "common/testing/fake_host_options.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ostrel::testing {

class THarnessPortal : public TComObject<IHostPortal> {
public:
    HResult GetSignedIn(bool* signedIn) override;
    // Records the attempt; signs in as User when SignInSucceeds, and then
    // broadcasts the portal notification with code 0 through the client.
    HResult SignIn(int32_t mode, int32_t reserved1, int32_t reserved2) override;
    HResult GetUserName(WideString* name) override;

    bool SignedIn = false;
    std::string User = "operator";
    bool SignInSucceeds = true;
    int SignInAttempts = 0;
    IClient* Client = nullptr;
};

class THarnessCommandTarget : public TComObject<ICommandTarget> {
public:
    HResult UpdateCommandStates() override {
        ++Updates;
        return S_OK;
    }
    int Updates = 0;
};

struct TProcessRun {
    std::string Name;
    std::string Parameters;
    friend bool operator==(const TProcessRun&, const TProcessRun&) = default;
};

class THarnessClient : public TComObject<IClient> {
public:
    THarnessClient();

    HResult GetMainWindowHandle(TWindowHandle* handle) override;
    HResult BroadcastNotification(INotification* notification) override;
    HResult GetOptionsReader(const WideString& serverName, int32_t flags,
                             IOptionsReader** reader) override;
    HResult GetOptionsWriter(const WideString& serverName, IOptionsWriter** writer) override;
    HResult GetPortalConnection(IHostPortal** connection) override;
    HResult GetRecordEditingMode(bool* enabled) override;
    HResult RunProcess(const WideString& processName, const WideString& parameters,
                       int32_t parameterBytes, int32_t reserved) override;
    HResult LoadServer(const WideString& serverName, int32_t* loaded) override;
    HResult RegisterPeriodicCall(IPeriodicCallback* callback, int32_t intervalMs, int32_t flags,
                                 int32_t* id) override;
    HResult UnregisterPeriodicCall(int32_t id) override;
    HResult GetImmediateRelease(bool* immediate) override;
    HResult GetCommandTarget(ICommandTarget** target) override;

    // Calls the registered callback once, as the host's timer would.
    HResult FirePeriodicCall(int32_t id);

    using TOptionKey = FakeHostOptions::TKey;
    FakeHostOptions Options;
    std::vector<ComPtr<INotification>> Notifications;
    std::vector<TProcessRun> ProcessRuns;
    std::vector<std::string> ServersLoaded;
    struct TPeriodicCall {
        IPeriodicCallback* Callback;
        int32_t IntervalMs;
        int32_t Flags;
    };
    std::map<int32_t, TPeriodicCall> PeriodicCalls;
    std::vector<ComPtr<IServerModule>> Modules;
    ComPtr<THarnessPortal> Portal;
    ComPtr<THarnessCommandTarget> CommandTarget;
    TWindowHandle MainWindow = nullptr;
    bool RecordEditing = false;
    bool ImmediateRelease = true;
    // The context a run process is launched in.
    ComPtr<ICommandContext> ProcessContext;

private:
    int32_t nextPeriodicId_ = 1;
};

} // namespace ostrel::testing
