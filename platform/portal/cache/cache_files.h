// The cache library's files: the per-user cache folder, the offline copy of
// the class info and downloaded attachments, all readable by the user only
// (written with WriteFileAtomically and kPrivateFileMode).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// $XDG_CACHE_HOME/ostrel/portal (when that variable holds an absolute path),
// else $HOME/.cache/ostrel/portal; created with mode 0700 when missing.
// Raises std::runtime_error when neither variable is usable.
std::filesystem::path PortalCacheFolder();

// A file name for an attachment that cannot leave the folder it is put in:
// the attachment's GUID digits, "-", and the last path component of its
// name with every character but letters, digits, ".", "-" and "_" replaced
// by "_", leading dots removed and the length bounded; the extension stays.
std::string SafeAttachmentFileName(std::string_view guid, std::string_view name);

// The file's bytes; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

} // namespace ostrel
