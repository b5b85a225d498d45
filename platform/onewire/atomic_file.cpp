#include "platform/onewire/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace ostrel::onewire_sim {

namespace {
[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Owns a file descriptor.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : fd_(fd) {}
    ~TDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now, reporting the error a deferred write may only show here.
    void Close(const std::string& what) {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            ThrowErrno(what);
        }
    }

private:
    int fd_;
};

int OpenTemporary(const std::filesystem::path& temporary) {
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        ThrowErrno("cannot create " + temporary.string());
    }
    return fd;
}

void WriteAll(int fd, std::string_view content, const std::filesystem::path& temporary) {
    while (!content.empty()) {
        ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno("cannot write " + temporary.string());
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
}

void SyncFolder(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    TDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0 || ::fsync(fd.Get()) != 0) {
        ThrowErrno("cannot flush the folder " + folder.string());
    }
}
} // namespace

std::filesystem::path TemporaryFileFor(const std::filesystem::path& file) {
    return file.parent_path() / ("." + file.filename().string() + ".tmp");
}

void WriteFileAtomically(const std::filesystem::path& file, std::string_view content) {
    std::filesystem::path temporary = TemporaryFileFor(file);
    try {
        TDescriptor fd(OpenTemporary(temporary));
        WriteAll(fd.Get(), content, temporary);
        if (::fsync(fd.Get()) != 0) {
            ThrowErrno("cannot flush " + temporary.string());
        }
        fd.Close("cannot close " + temporary.string());
        if (::rename(temporary.c_str(), file.c_str()) != 0) {
            ThrowErrno("cannot replace " + file.string());
        }
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    SyncFolder(file);
}

void WriteFileInterrupted(const std::filesystem::path& file, std::string_view content) {
    std::filesystem::path temporary = TemporaryFileFor(file);
    int fd = OpenTemporary(temporary);
    WriteAll(fd, content.substr(0, content.size() / 2), temporary);
    ::fsync(fd);
    ::_exit(kInterruptedWriteExitStatus);
}

} // namespace ostrel::onewire_sim
