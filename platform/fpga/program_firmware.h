// The process "ProgramFirmware" of the server "Morlix": programs a file into
// the firmware device of a board, as a flash-writing download asks.
#pragma once

#include "platform/fpga/korvid_workbench.h"

#include <string_view>

namespace ostrel::bench {

inline constexpr std::string_view kProgramFirmwareProcess = "ProgramFirmware";

// parameters: "PortID" (the board's port, without regard to case) and
// "FileName" (the file's local path). EStatusError E_INVALIDARG, with nothing
// programmed, when either is missing or empty, no board has that port or the
// board has no firmware device; E_FAIL when the device refuses the file or
// the file cannot be read (the journal holds the attempt).
void RunProgramFirmware(const TKorvidWorkbench& workbench, std::string_view parameters);

} // namespace ostrel::bench
