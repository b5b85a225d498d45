// TServerModules: the server modules the host has loaded, by name (compared
// without regard to case). Loading a server dlopens its library from the
// library folder and creates its module with the host's client.
#pragma once

#include "api/host/server_module.h"
#include "common/com/com_ptr.h"
#include "platform/hostapp/server_library.h"

#include <memory>
#include <string>
#include <vector>

namespace ostrel {

class TServerModules {
public:
    explicit TServerModules(std::string libraryFolder);

    void SetClient(IClient* client) { client_ = client; }
    // The module of a loaded server, else loads it. Throws std::runtime_error
    // when the library cannot be loaded, EStatusError when its factory fails.
    ComPtr<IServerModule> Load(const std::string& serverName);
    // None when the server is not loaded.
    ComPtr<IServerModule> Find(const std::string& serverName) const;
    std::vector<ComPtr<IServerModule>> All() const;
    const std::string& LibraryFolder() const { return libraryFolder_; }

    // Every loaded module, in loading order.
    void Broadcast(INotification* notification) const;
    void Idle() const;
    // "Server:Process": loads the server when needed and launches the
    // process through its command launcher. Throws std::invalid_argument for
    // a name without "Server:".
    void RunProcess(const std::string& processName, const WideString& parameters,
                    ICommandContext* context);

    // Releases every module, last loaded first.
    void ReleaseAll();

private:
    struct TLoaded {
        std::string Name;
        std::unique_ptr<TServerLibrary> Library;
        ComPtr<IServerModule> Module;
    };
    std::string libraryFolder_;
    IClient* client_ = nullptr;
    std::vector<TLoaded> loaded_;
};

} // namespace ostrel
