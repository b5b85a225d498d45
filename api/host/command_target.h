// The host's command target: the window whose commands reflect the state of
// the processes. Told to update after a process has run.
#pragma once

#include "common/com/iunknown.h"

namespace ostrel {

class ICommandTarget : public IUnknown {
public:
    static constexpr Guid IID = "{681119AF-1642-4FA7-99E9-5B7F2D8DA467}"_guid;
    virtual HResult UpdateCommandStates() = 0;
};

} // namespace ostrel
