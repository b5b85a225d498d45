/*
 * Implements TFileReplacement. The constructor creates the temporary file beside the target, and
 * Write appends to it. Commit flushes and closes it, renames it over the target, and then flushes
 * the folder. The destructor closes and removes whatever Commit did not finish.
 * WriteFileAtomically runs that sequence for one piece or for several.
 */
#include "common/atomic_file.h"

#include "common/file_descriptor.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace ostrel {

namespace {
[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// A target without a folder part, such as "log.txt", lies in the current folder, so "." is what
// gets flushed and named in messages.
std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

// Creates a file beside target that no one else has opened, trying the next
// name while one exists (left by a process with the same id that died).
int CreateBeside(const std::filesystem::path& target, mode_t mode,
                 std::filesystem::path& temporary) {
    // The counter is shared by every replacement in the process, so two threads writing the same
    // target get different names. O_EXCL makes the open fail rather than reuse an existing file.
    static std::atomic<unsigned> counter{0};
    const std::string stem = "." + target.filename().string() + "." + std::to_string(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target.parent_path() / (stem + "." + std::to_string(counter++) + ".tmp");
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

void SyncFolder(const std::filesystem::path& file) {
    std::filesystem::path folder = FolderOf(file);
    TFileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0 || ::fsync(fd.Get()) != 0) {
        ThrowErrno("cannot flush the folder " + folder.string());
    }
}
} // namespace

TFileReplacement::TFileReplacement(const std::filesystem::path& target, mode_t mode)
    : target_(target) {
    fd_ = CreateBeside(target_, mode, temporary_);
    if (fd_ < 0) {
        ThrowErrno("cannot create a file in " + FolderOf(target_).string());
    }
}

TFileReplacement::~TFileReplacement() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
}

void TFileReplacement::Write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            // An interrupted write is retried, and a short write goes on with the bytes that
            // remain.
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno("cannot write " + temporary_.string());
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

void TFileReplacement::Commit() {
    if (::fsync(fd_) != 0) {
        ThrowErrno("cannot flush " + temporary_.string());
    }
    int fd = fd_;
    // fd_ is cleared before close, so the destructor never closes the descriptor a second time,
    // even when close fails and throws.
    fd_ = -1;
    // A deferred write error may only show here.
    if (::close(fd) != 0) {
        ThrowErrno("cannot close " + temporary_.string());
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        ThrowErrno("cannot replace " + target_.string());
    }
    // The name is cleared after the rename because it now names the target and the destructor must
    // not unlink it. Any failure before this point leaves the temporary file for the destructor to
    // remove.
    temporary_.clear();
    SyncFolder(target_);
}

void WriteFileAtomically(const std::filesystem::path& file, std::string_view content, mode_t mode) {
    WriteFileAtomically(file, std::span<const std::string_view>(&content, 1), mode);
}

void WriteFileAtomically(const std::filesystem::path& file,
                         std::span<const std::string_view> pieces, mode_t mode) {
    TFileReplacement replacement(file, mode);
    for (std::string_view piece : pieces) {
        replacement.Write(piece);
    }
    replacement.Commit();
}

} // namespace ostrel
