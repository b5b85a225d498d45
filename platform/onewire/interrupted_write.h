// A power loss in the middle of replacing the port's state file, for the
// port fault that cuts the next write off.
#pragma once

#include <filesystem>
#include <string_view>

namespace ostrel::onewire_sim {

// Exit status of a process whose write was cut off by WriteFileInterrupted.
inline constexpr int kInterruptedWriteExitStatus = 86;

// Writes the first half of content to the replacement's temporary file
// beside file and ends the process at once with
// kInterruptedWriteExitStatus, before the rename: file keeps its old content
// and the temporary file is left behind.
[[noreturn]] void WriteFileInterrupted(const std::filesystem::path& file, std::string_view content);

} // namespace ostrel::onewire_sim
