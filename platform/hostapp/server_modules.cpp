#include "platform/hostapp/server_modules.h"

#include "common/ascii_text.h"
#include "common/com/guard.h"

#include <stdexcept>

namespace ostrel {

TServerModules::TServerModules(std::string libraryFolder)
    : libraryFolder_(std::move(libraryFolder)) {}

ComPtr<IServerModule> TServerModules::Find(const std::string& serverName) const {
    for (const TLoaded& loaded : loaded_) {
        if (SameAsciiText(loaded.Name, serverName)) {
            return loaded.Module;
        }
    }
    return {};
}

ComPtr<IServerModule> TServerModules::Load(const std::string& serverName) {
    if (auto module = Find(serverName)) {
        return module;
    }
    auto library = TServerLibrary::Load(libraryFolder_, serverName);
    ComPtr<IServerModule> module = library->CreateModule(client_);
    loaded_.push_back({serverName, std::move(library), module});
    return module;
}

std::vector<ComPtr<IServerModule>> TServerModules::All() const {
    std::vector<ComPtr<IServerModule>> modules;
    for (const TLoaded& loaded : loaded_) {
        modules.push_back(loaded.Module);
    }
    return modules;
}

void TServerModules::Broadcast(INotification* notification) const {
    for (const ComPtr<IServerModule>& module : All()) {
        module->ReceiveNotification(notification);
    }
}

void TServerModules::Idle() const {
    for (const ComPtr<IServerModule>& module : All()) {
        module->Idle();
    }
}

void TServerModules::RunProcess(const std::string& processName, const WideString& parameters,
                                ICommandContext* context) {
    size_t colon = processName.find(':');
    if (colon == std::string::npos || colon == 0) {
        throw std::invalid_argument("a process is named Server:Process, not " + processName);
    }
    ComPtr<IServerModule> module = Load(processName.substr(0, colon));
    ComPtr<ICommandLauncher> launcher;
    CheckStatus(module->GetCommandLauncher(launcher.Out()), "command launcher");
    RequirePointer(launcher.Get());
    CheckStatus(launcher->LaunchCommand(WideString::FromUtf8(processName.substr(colon + 1)),
                                        parameters, /*unused=*/0, context),
                processName);
}

void TServerModules::ReleaseAll() {
    while (!loaded_.empty()) {
        loaded_.back().Module = nullptr;
        loaded_.pop_back();
    }
}

} // namespace ostrel
