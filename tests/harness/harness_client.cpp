#include "tests/harness/harness_client.h"

#include "api/host/notification_objects.h"
#include "common/ascii_text.h"
#include "common/com/guard.h"

namespace ostrel::testing {

namespace {
std::string ModuleName(IServerModule* module) {
    WideString name;
    CheckStatus(module->GetModuleName(&name), "module name");
    return name.ToUtf8();
}
} // namespace

HResult THarnessPortal::GetSignedIn(bool* signedIn) {
    return GuardCall([&] {
        RequirePointer(signedIn);
        *signedIn = SignedIn;
    });
}

HResult THarnessPortal::SignIn(int32_t, int32_t, int32_t) {
    return GuardCall([&] {
        ++SignInAttempts;
        if (SignInSucceeds) {
            SignedIn = true;
            auto notification =
                MakeNotification<TNotificationWithCode<IPortalNotification>>(kPortalSignedIn);
            CheckStatus(Client->BroadcastNotification(notification.Get()), "broadcast");
        }
    });
}

HResult THarnessPortal::GetUserName(WideString* name) {
    return GuardCall([&] {
        RequirePointer(name);
        *name = SignedIn ? WideString::FromUtf8(User) : WideString();
    });
}

THarnessClient::THarnessClient()
    : Portal(new THarnessPortal), CommandTarget(new THarnessCommandTarget) {
    Portal->Client = this;
}

HResult THarnessClient::GetMainWindowHandle(TWindowHandle* handle) {
    return GuardCall([&] {
        RequirePointer(handle);
        *handle = MainWindow;
    });
}

HResult THarnessClient::BroadcastNotification(INotification* notification) {
    return GuardCall([&] {
        RequirePointer(notification);
        Notifications.emplace_back(notification);
        for (const ComPtr<IServerModule>& module : std::vector(Modules)) {
            CheckStatus(module->ReceiveNotification(notification), "receive notification");
        }
    });
}

HResult THarnessClient::GetOptionsReader(const WideString& serverName, int32_t,
                                         IOptionsReader** reader) {
    return GuardCall([&] {
        ClearOut(reader);
        CheckStatus(Options.GetReader(serverName, reader));
    });
}

HResult THarnessClient::GetOptionsWriter(const WideString& serverName, IOptionsWriter** writer) {
    return GuardCall([&] {
        ClearOut(writer);
        CheckStatus(Options.GetWriter(serverName, writer));
    });
}

HResult THarnessClient::GetPortalConnection(IHostPortal** connection) {
    return GuardCall([&] {
        ClearOut(connection);
        *connection = ComPtr<IHostPortal>(Portal.Get()).Detach();
    });
}

HResult THarnessClient::GetRecordEditingMode(bool* enabled) {
    return GuardCall([&] {
        RequirePointer(enabled);
        *enabled = RecordEditing;
    });
}

HResult THarnessClient::RunProcess(const WideString& processName, const WideString& parameters,
                                   int32_t parameterBytes, int32_t) {
    return GuardCall([&] {
        std::string name = processName.ToUtf8();
        size_t units =
            std::min(parameters.Length(), static_cast<size_t>(std::max(0, parameterBytes)) / 2);
        WideString text(parameters.View().substr(0, units));
        ProcessRuns.push_back({name, text.ToUtf8()});
        size_t colon = name.find(':');
        if (colon == std::string::npos) {
            return;
        }
        for (const ComPtr<IServerModule>& module : Modules) {
            if (SameAsciiText(ModuleName(module.Get()), name.substr(0, colon))) {
                ComPtr<ICommandLauncher> launcher;
                CheckStatus(module->GetCommandLauncher(launcher.Out()), "launcher");
                CheckStatus(launcher->LaunchCommand(WideString::FromUtf8(name.substr(colon + 1)),
                                                    text, 0, ProcessContext.Get()),
                            name);
            }
        }
    });
}

HResult THarnessClient::LoadServer(const WideString& serverName, int32_t* loaded) {
    return GuardCall([&] {
        RequirePointer(loaded);
        ServersLoaded.push_back(serverName.ToUtf8());
        *loaded = 0;
        for (const ComPtr<IServerModule>& module : Modules) {
            if (SameAsciiText(ModuleName(module.Get()), serverName.ToUtf8())) {
                *loaded = 1;
            }
        }
    });
}

HResult THarnessClient::RegisterPeriodicCall(IPeriodicCallback* callback, int32_t intervalMs,
                                             int32_t flags, int32_t* id) {
    return GuardCall([&] {
        RequirePointer(callback);
        RequirePointer(id);
        *id = nextPeriodicId_++;
        PeriodicCalls[*id] = {callback, intervalMs, flags};
    });
}

HResult THarnessClient::UnregisterPeriodicCall(int32_t id) {
    PeriodicCalls.erase(id);
    return S_OK;
}

HResult THarnessClient::GetImmediateRelease(bool* immediate) {
    return GuardCall([&] {
        RequirePointer(immediate);
        *immediate = ImmediateRelease;
    });
}

HResult THarnessClient::GetCommandTarget(ICommandTarget** target) {
    return GuardCall([&] {
        ClearOut(target);
        *target = ComPtr<ICommandTarget>(CommandTarget.Get()).Detach();
    });
}

HResult THarnessClient::FirePeriodicCall(int32_t id) {
    auto found = PeriodicCalls.find(id);
    return found == PeriodicCalls.end() ? E_INVALIDARG : found->second.Callback->PeriodicCall(id);
}

} // namespace ostrel::testing
