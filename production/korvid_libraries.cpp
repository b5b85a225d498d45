#include "production/korvid_libraries.h"

#include "common/installed_library.h"
#include "production/host_client.h"

#include <dlfcn.h>

namespace ostrel {

TKorvidLibraries& TKorvidLibraries::Default() {
    static TKorvidLibraries libraries(kMorlixLibraryName, kKorvidManagerLibraryName);
    return libraries;
}

TKorvidLibraries::TKorvidLibraries(std::string workspaceLibrary, std::string managerLibrary)
    : workspaceLibrary_(std::move(workspaceLibrary)), managerLibrary_(std::move(managerLibrary)) {}

ComPtr<IKorvidWorkbench> TKorvidLibraries::Workspace() {
    if (!workspaceFound_) {
        if (IClient* client = HostClient()) {
            int32_t loaded = 0;
            client->LoadServer(WideString(u"Morlix"), &loaded);
        }
        void* handle = LoadedLibrary(workspaceLibrary_);
        if (handle == nullptr) {
            return {};
        }
        workspaceFound_ = true;
        getWorkspace_ =
            reinterpret_cast<TGetKorvidWorkspace>(dlsym(handle, kGetKorvidWorkspaceName));
    }
    ComPtr<IKorvidWorkbench> workspace;
    if (getWorkspace_ == nullptr || Failed(getWorkspace_(workspace.Out()))) {
        return {};
    }
    return workspace;
}

ComPtr<IKorvidDeviceManager> TKorvidLibraries::DeviceManager() {
    if (!managerFound_) {
        void* handle = OpenInstalledLibrary(managerLibrary_, {ProgramFolder() / "System"});
        if (handle == nullptr) {
            return {};
        }
        managerFound_ = true;
        getManager_ = reinterpret_cast<TGetDeviceManager>(dlsym(handle, kGetDeviceManagerName));
    }
    ComPtr<IKorvidDeviceManager> manager;
    if (getManager_ == nullptr || Failed(getManager_(manager.Out()))) {
        return {};
    }
    return manager;
}

} // namespace ostrel
