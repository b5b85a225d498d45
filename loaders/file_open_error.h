// The error raised when a file cannot be opened or read at all.
#pragma once

#include <stdexcept>
#include <string>

namespace ostrel {

class EFileOpenError : public std::runtime_error {
public:
    // errorNumber is the errno value of the failed call.
    EFileOpenError(const std::string& path, int errorNumber);
    const std::string& Path() const { return path_; }
    int ErrorNumber() const { return errorNumber_; }

private:
    std::string path_;
    int errorNumber_;
};

} // namespace ostrel
