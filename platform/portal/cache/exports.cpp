// The library's two exports; each hands out the one object of its kind.
#include "common/com/guard.h"
#include "platform/portal/cache/epm_cache.h"
#include "platform/portal/cache/portal_access.h"

namespace {
ostrel::TPortalAccess gPortal;
ostrel::TEpmCache gCache;
} // namespace

extern "C" __attribute__((visibility("default"))) ostrel::HResult
GetPortal(ostrel::IPortalAccess** portal) {
    return ostrel::GuardCall([&] {
        ostrel::ClearOut(portal);
        *portal = &gPortal;
    });
}

extern "C" __attribute__((visibility("default"))) ostrel::HResult
GetCache_EPM(ostrel::IAutoCache_EPM** cache) {
    return ostrel::GuardCall([&] {
        ostrel::ClearOut(cache);
        *cache = &gCache;
    });
}
