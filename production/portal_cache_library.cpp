#include "production/portal_cache_library.h"

#include <dlfcn.h>
#include <filesystem>

namespace ostrel {

namespace {

// The folders the install keeps its libraries in, seen from this module.
std::vector<std::filesystem::path> LibraryFolders() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFolders), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    std::filesystem::path folder = std::filesystem::path(info.dli_fname).parent_path();
    return {folder, folder.parent_path() / "lib"};
}

void* OpenLibrary(const std::string& fileName) {
    if (fileName.find('/') != std::string::npos) {
        return dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (void* loaded = dlopen(fileName.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        return loaded;
    }
    for (const auto& folder : LibraryFolders()) {
        std::filesystem::path candidate = folder / fileName;
        if (std::filesystem::exists(candidate)) {
            if (void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
                return handle;
            }
        }
    }
    return nullptr;
}

} // namespace

TPortalCacheLibrary& TPortalCacheLibrary::Default() {
    static TPortalCacheLibrary library("libportalcache.so");
    return library;
}

TPortalCacheLibrary::TPortalCacheLibrary(std::string fileName) : fileName_(std::move(fileName)) {}

void TPortalCacheLibrary::Resolve() {
    std::call_once(resolved_, [&] {
        void* handle = OpenLibrary(fileName_);
        if (handle == nullptr) {
            return;
        }
        getPortal_ = reinterpret_cast<TGetPortalFunction>(dlsym(handle, "GetPortal"));
        getCache_ = reinterpret_cast<TGetCacheEpmFunction>(dlsym(handle, "GetCache_EPM"));
    });
}

bool TPortalCacheLibrary::Loaded() {
    Resolve();
    return getCache_ != nullptr || getPortal_ != nullptr;
}

ComPtr<IAutoCache_EPM> TPortalCacheLibrary::Cache() {
    Resolve();
    ComPtr<IAutoCache_EPM> cache;
    if (getCache_ == nullptr || Failed(getCache_(cache.Out()))) {
        return {};
    }
    return cache;
}

ComPtr<IPortalAccess> TPortalCacheLibrary::Portal() {
    Resolve();
    ComPtr<IPortalAccess> portal;
    if (getPortal_ == nullptr || Failed(getPortal_(portal.Out()))) {
        return {};
    }
    return portal;
}

} // namespace ostrel
