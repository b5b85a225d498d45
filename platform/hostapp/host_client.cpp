#include "platform/hostapp/host_client.h"

#include "common/com/guard.h"
#include "platform/hostapp/ini_options_store.h"
#include "platform/hostapp/options_access.h"
#include "platform/hostapp/periodic_calls.h"
#include "platform/hostapp/server_modules.h"

#include <algorithm>

namespace ostrel {

namespace {
QString ToQt(const WideString& text) {
    return QString::fromStdU16String(std::u16string(text.View()));
}
} // namespace

THostClient::THostClient(THostParts parts) : parts_(std::move(parts)) {}

HResult THostClient::GetMainWindowHandle(TWindowHandle* handle) {
    return GuardCall([&] {
        RequirePointer(handle);
        *handle = parts_.MainWindow();
    });
}

HResult THostClient::BroadcastNotification(INotification* notification) {
    return GuardCall([&] {
        RequirePointer(notification);
        parts_.Modules->Broadcast(notification);
    });
}

HResult THostClient::GetOptionsReader(const WideString& serverName, int32_t,
                                      IOptionsReader** reader) {
    return GuardCall([&] {
        ClearOut(reader);
        parts_.Options->FileOf(ToQt(serverName));
        *reader =
            ComPtr<IOptionsReader>(new TOptionsReader(*parts_.Options, ToQt(serverName))).Detach();
    });
}

HResult THostClient::GetOptionsWriter(const WideString& serverName, IOptionsWriter** writer) {
    return GuardCall([&] {
        ClearOut(writer);
        parts_.Options->FileOf(ToQt(serverName));
        *writer =
            ComPtr<IOptionsWriter>(new TOptionsWriter(*parts_.Options, ToQt(serverName))).Detach();
    });
}

HResult THostClient::GetPortalConnection(IHostPortal** connection) {
    return GuardCall([&] {
        ClearOut(connection);
        *connection = ComPtr<IHostPortal>(parts_.Portal).Detach();
    });
}

HResult THostClient::GetRecordEditingMode(bool* enabled) {
    return GuardCall([&] {
        RequirePointer(enabled);
        *enabled = parts_.RecordEditing();
    });
}

HResult THostClient::RunProcess(const WideString& processName, const WideString& parameters,
                                int32_t parameterBytes, int32_t) {
    return GuardCall([&] {
        // The parameter text is as long as the caller says, never longer
        // than the string it came in.
        size_t units =
            std::min(parameters.Length(), static_cast<size_t>(std::max(0, parameterBytes)) / 2);
        ComPtr<ICommandContext> context = parts_.CommandContext();
        parts_.Modules->RunProcess(processName.ToUtf8(),
                                   WideString(parameters.View().substr(0, units)), context.Get());
    });
}

HResult THostClient::LoadServer(const WideString& serverName, int32_t* loaded) {
    return GuardCall([&] {
        RequirePointer(loaded);
        *loaded = 0;
        try {
            parts_.Modules->Load(serverName.ToUtf8());
            *loaded = 1;
        } catch (const std::exception& e) {
            parts_.ReportLoadFailure(e.what());
        }
    });
}

HResult THostClient::RegisterPeriodicCall(IPeriodicCallback* callback, int32_t intervalMs,
                                          int32_t flags, int32_t* id) {
    return GuardCall([&] {
        RequirePointer(callback);
        RequirePointer(id);
        *id = parts_.PeriodicCalls->Register(callback, intervalMs, flags);
    });
}

HResult THostClient::UnregisterPeriodicCall(int32_t id) {
    return GuardCall([&] { parts_.PeriodicCalls->Unregister(id); });
}

HResult THostClient::GetImmediateRelease(bool* immediate) {
    return GuardCall([&] {
        RequirePointer(immediate);
        *immediate = parts_.ImmediateRelease();
    });
}

HResult THostClient::GetCommandTarget(ICommandTarget** target) {
    return GuardCall([&] {
        ClearOut(target);
        *target = parts_.CommandTarget().Detach();
    });
}

} // namespace ostrel
