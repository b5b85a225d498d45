#include "platform/fpga/morlix_launcher.h"

#include "common/ascii_text.h"
#include "platform/fpga/bench_guard.h"
#include "platform/fpga/program_firmware.h"
#include "platform/fpga/workspace_registry.h"

#include <cstdio>
#include <string>

namespace ostrel::bench {

namespace {
std::string_view BareName(std::string_view processName) {
    size_t colon = processName.rfind(':');
    return colon == std::string_view::npos ? processName : processName.substr(colon + 1);
}
} // namespace

HResult TMorlixLauncher::LaunchCommand(const WideString& processName, const WideString& parameters,
                                       int32_t, ICommandContext*) {
    return GuardBenchCall(kMorlixSource, [&] {
        if (!SameAsciiText(BareName(processName.ToUtf8()), kProgramFirmwareProcess)) {
            return;
        }
        try {
            RunProgramFirmware(*CurrentWorkbench(), parameters.ToUtf8());
        } catch (const EStatusError& e) {
            std::fprintf(stderr, "%s: %s\n", kMorlixSource, e.what());
            throw;
        }
    });
}

HResult TMorlixLauncher::GetCommandState(const WideString&, const WideString&, ICommandContext*,
                                         int32_t* checked, int32_t* imageIndex, int32_t* enabled,
                                         bool* hidden, bool* isDefault) {
    return GuardBenchCall(kMorlixSource, [&] {
        RequirePointer(checked);
        RequirePointer(imageIndex);
        RequirePointer(enabled);
        RequirePointer(hidden);
        RequirePointer(isDefault);
        *checked = -1;
        *imageIndex = 0;
        *enabled = -1;
        *hidden = false;
        *isDefault = false;
    });
}

} // namespace ostrel::bench
