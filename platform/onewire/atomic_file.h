// Replacing a file so that a reader, or the next run after a crash, sees
// either the old or the new content and never a mix of both.
#pragma once

#include <filesystem>
#include <string_view>

namespace ostrel::onewire_sim {

// Exit status of a process whose write was cut off by WriteFileInterrupted.
inline constexpr int kInterruptedWriteExitStatus = 86;

// The temporary file beside file that a replacement is written to first.
std::filesystem::path TemporaryFileFor(const std::filesystem::path& file);

// Writes content to the temporary file, flushes it to the disk, renames it
// over file and flushes the folder. Throws std::system_error; file is then
// unchanged.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view content);

// A power loss in the middle of WriteFileAtomically: writes the first half
// of content to the temporary file, flushes it and ends the process at once
// with kInterruptedWriteExitStatus, before the rename.
[[noreturn]] void WriteFileInterrupted(const std::filesystem::path& file, std::string_view content);

} // namespace ostrel::onewire_sim
