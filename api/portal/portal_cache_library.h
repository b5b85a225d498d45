// TPortalCacheLibrary: finds the portal cache library and its two exports.
// A copy already loaded into the process is used first; otherwise the
// library is loaded by name from the install's library folder (the folder of
// the module holding this code, or the "lib" folder beside a "bin" one).
// Handle and exports are resolved once; when the library is absent, both
// accessors give none for the life of the process.
#pragma once

#include "api/portal/portal_cache.h"
#include "common/com/com_ptr.h"

#include <mutex>
#include <string>

namespace ostrel {

class TPortalCacheLibrary {
public:
    // The process's library, "libportalcache.so".
    static TPortalCacheLibrary& Default();
    // A library file name, or a path when it holds a "/".
    explicit TPortalCacheLibrary(std::string fileName);

    ComPtr<IAutoCache_EPM> Cache();
    ComPtr<IPortalAccess> Portal();
    bool Loaded();

private:
    void Resolve();

    std::string fileName_;
    std::once_flag resolved_;
    TGetPortalFunction getPortal_ = nullptr;
    TGetCacheEpmFunction getCache_ = nullptr;
};

} // namespace ostrel
