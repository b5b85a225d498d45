// Replacing a file so that a reader, or the next run after a crash or a
// power loss, sees either the old or the new content and never a mix: the
// content goes to a new file in the same folder, which is flushed to the
// disk and renamed over the file, and then the folder is flushed so that the
// rename itself survives.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>
#include <sys/types.h>

namespace ostrel {

// Permissions of a replacement readable by everyone and of one kept to its
// owner; the process's umask applies to both.
inline constexpr mode_t kSharedFileMode = 0666;
inline constexpr mode_t kPrivateFileMode = 0600;

// A replacement in the making: a new file beside the target, under a name
// of its own (a dot, the target's name, the process and a counter, ".tmp"),
// so that writers in other threads or processes never share it. Removed
// unless committed; left behind only when the process dies first.
class TFileReplacement {
public:
    // Throws std::system_error when the file cannot be created.
    TFileReplacement(const std::filesystem::path& target, mode_t mode);
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    const std::filesystem::path& TemporaryFile() const { return temporary_; }
    // Throws std::system_error.
    void Write(std::string_view bytes);
    // Flushes the content to the disk, renames it over the target and
    // flushes the folder. Throws std::system_error; the target is unchanged
    // unless only the folder's flush failed.
    void Commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
};

// Replaces file with the content, or with the pieces written one after the
// other. Throws std::system_error; file is then unchanged (but for a failed
// flush of the folder after the rename) and no temporary file is left.
void WriteFileAtomically(const std::filesystem::path& file, std::string_view content,
                         mode_t mode = kSharedFileMode);
void WriteFileAtomically(const std::filesystem::path& file,
                         std::span<const std::string_view> pieces, mode_t mode = kSharedFileMode);

} // namespace ostrel
