#include "platform/hostapp/server_library.h"

#include "common/com/guard.h"

#include <dlfcn.h>
#include <stdexcept>

namespace ostrel {

std::string TServerLibrary::FileName(const std::string& serverName) {
    std::string name = "lib";
    for (char c : serverName) {
        name += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    return name + ".so";
}

std::unique_ptr<TServerLibrary> TServerLibrary::Load(const std::string& folder,
                                                     const std::string& serverName) {
    std::string path = folder + "/" + FileName(serverName);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw std::runtime_error(dlerror());
    }
    auto factory = reinterpret_cast<TServerFactory>(dlsym(handle, kServerFactoryName));
    if (factory == nullptr) {
        throw std::runtime_error(path + " does not export " + kServerFactoryName);
    }
    return std::unique_ptr<TServerLibrary>(new TServerLibrary(path, factory));
}

TServerLibrary::TServerLibrary(std::string path, TServerFactory factory)
    : path_(std::move(path)), factory_(factory) {}

ComPtr<IServerModule> TServerLibrary::CreateModule(IClient* client) const {
    ComPtr<IServerModule> module;
    CheckStatus(factory_(client, module.Out()), "ServerFactory of " + path_);
    RequirePointer(module.Get());
    return module;
}

} // namespace ostrel
