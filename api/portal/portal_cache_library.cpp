/*
 * Looks up the portal cache library's two exports once per instance and hands out COM pointers
 * made by them. Each accessor calls Resolve first. If the library cannot be opened, both function
 * pointers stay null for the life of the instance, and every accessor returns an empty pointer.
 */
#include "api/portal/portal_cache_library.h"

#include "common/installed_library.h"

#include <dlfcn.h>

namespace ostrel {

TPortalCacheLibrary& TPortalCacheLibrary::Default() {
    // The function-local static is built on the first call only, and C++ makes that first
    // construction thread-safe.
    static TPortalCacheLibrary library("libportalcache.so");
    return library;
}

TPortalCacheLibrary::TPortalCacheLibrary(std::string fileName) : fileName_(std::move(fileName)) {}

void TPortalCacheLibrary::Resolve() {
    std::call_once(resolved_, [&] {
        void* handle = OpenInstalledLibrary(fileName_);
        if (handle == nullptr) {
            return;
        }
        getPortal_ = reinterpret_cast<TGetPortalFunction>(dlsym(handle, "GetPortal"));
        getCache_ = reinterpret_cast<TGetCacheEpmFunction>(dlsym(handle, "GetCache_EPM"));
    });
}

bool TPortalCacheLibrary::Loaded() {
    Resolve();
    // True when either export resolved, so one of Cache or Portal may still return empty.
    return getCache_ != nullptr || getPortal_ != nullptr;
}

ComPtr<IAutoCache_EPM> TPortalCacheLibrary::Cache() {
    Resolve();
    ComPtr<IAutoCache_EPM> cache;
    // A missing export and a failed call both give an empty pointer, so the caller cannot tell
    // them apart.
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
