#include "loaders/file_contents.h"

#include "common/file_descriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

TFileContents::TStatus TFileContents::Read(const std::string& path) {
    Clear();
    TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        errorNumber_ = errno;
        return errorNumber_ == ENOENT || errorNumber_ == ENOTDIR ? TStatus::Missing
                                                                 : TStatus::Unreadable;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        errorNumber_ = errno;
        return TStatus::Unreadable;
    }
    // The stated length is only a first guess: the buffer grows while the
    // file keeps delivering, so special files and growing files read whole.
    size_t capacity =
        std::max<size_t>(static_cast<size_t>(std::max<off_t>(info.st_size, 0)) + 1, 4096);
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    size_t size = 0;
    for (;;) {
        if (size == capacity) {
            auto bigger = std::make_unique_for_overwrite<uint8_t[]>(capacity * 2);
            std::memcpy(bigger.get(), buffer.get(), size);
            buffer = std::move(bigger);
            capacity *= 2;
        }
        ssize_t got = ::read(file.Get(), buffer.get() + size, capacity - size);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            errorNumber_ = errno;
            return TStatus::Unreadable;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<size_t>(got);
    }
    data_ = std::move(buffer);
    size_ = size;
    return TStatus::Ok;
}

void TFileContents::Assign(std::span<const uint8_t> bytes) {
    Clear();
    data_ = std::make_unique_for_overwrite<uint8_t[]>(std::max<size_t>(bytes.size(), 1));
    if (!bytes.empty()) {
        std::memcpy(data_.get(), bytes.data(), bytes.size());
    }
    size_ = bytes.size();
}

void TFileContents::Clear() {
    data_.reset();
    size_ = 0;
    errorNumber_ = 0;
}

} // namespace ostrel
