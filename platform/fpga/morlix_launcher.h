// TMorlixLauncher: the command launcher of the server "Morlix", whose one
// process is "ProgramFirmware" (program_firmware.h).
#pragma once

#include "api/host/command_launcher.h"
#include "common/com/com_object.h"

namespace ostrel::bench {

class TMorlixLauncher : public TComObject<ICommandLauncher> {
public:
    // Runs "ProgramFirmware" (the name without regard to case, a "Server:"
    // prefix ignored) on the workspace of the current setting and returns
    // its status, which is also written to standard error when it fails;
    // any other name does nothing.
    HResult LaunchCommand(const WideString& processName, const WideString& parameters,
                          int32_t unused, ICommandContext* context) override;
    // The preset values: the process has no state of its own.
    HResult GetCommandState(const WideString& processName, const WideString& parameters,
                            ICommandContext* context, int32_t* checked, int32_t* imageIndex,
                            int32_t* enabled, bool* hidden, bool* isDefault) override;
};

} // namespace ostrel::bench
