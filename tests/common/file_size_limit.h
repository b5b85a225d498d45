// A file size limit for the running process, as a full disk shows it: writes
// beyond the limit fail with EFBIG instead of raising SIGXFSZ. Restores the
// previous limit and signal handling when it goes.
#pragma once

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

namespace ostrel::testing {

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0) {
            throw std::runtime_error("cannot read the file size limit");
        }
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            throw std::runtime_error("cannot set the file size limit");
        }
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

} // namespace ostrel::testing
