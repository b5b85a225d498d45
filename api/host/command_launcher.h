// How the host runs a server's commands: named processes with a parameter
// text, launched in a context that stands for an object of the host.
#pragma once

#include "common/com/iunknown.h"
#include "common/com/wide_string.h"

#include <cstdint>

namespace ostrel {

class ICommandContext : public IUnknown {
public:
    static constexpr Guid IID = "{0D6572CE-30DC-458D-BB42-749314A2EE48}"_guid;
    // The object the context stands for; none when there is none.
    virtual HResult GetContextObject(IUnknown** object) = 0;
};

class ICommandLauncher : public IUnknown {
public:
    static constexpr Guid IID = "{B3F5F50A-C728-462B-8C35-0AF07AEFE6D5}"_guid;

    // Runs the process; an unregistered name does nothing. unused: 0.
    virtual HResult LaunchCommand(const WideString& processName, const WideString& parameters,
                                  int32_t unused, ICommandContext* context) = 0;
    // Presets -1, 0, -1, false, false, then lets the process's state handler
    // change them. What the five values mean is the host's.
    virtual HResult GetCommandState(const WideString& processName, const WideString& parameters,
                                    ICommandContext* context, int32_t* checked, int32_t* imageIndex,
                                    int32_t* enabled, bool* hidden, bool* isDefault) = 0;
};

} // namespace ostrel
