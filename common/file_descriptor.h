// An open file descriptor, closed when the owner goes out of scope.
#pragma once

#include <unistd.h>

namespace ostrel {

class TFileDescriptor {
public:
    // fd may be negative (a failed open); nothing is closed then.
    explicit TFileDescriptor(int fd) : fd_(fd) {}
    ~TFileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    int Get() const { return fd_; }

private:
    int fd_;
};

} // namespace ostrel
