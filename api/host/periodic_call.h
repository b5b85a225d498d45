// A callback the host calls periodically until it is unregistered.
#pragma once

#include "common/com/iunknown.h"

#include <cstdint>

namespace ostrel {

class IPeriodicCallback : public IUnknown {
public:
    static constexpr Guid IID = "{948BF1A7-857E-4DD0-B4C3-A8087817408C}"_guid;
    // id is the registration's identifier.
    virtual HResult PeriodicCall(int32_t id) = 0;
};

} // namespace ostrel
