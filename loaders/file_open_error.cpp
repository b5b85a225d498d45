#include "loaders/file_open_error.h"

#include <cstring>

namespace ostrel {

EFileOpenError::EFileOpenError(const std::string& path, int errorNumber)
    : std::runtime_error("Cannot open file \"" + path + "\". " + std::strerror(errorNumber)),
      path_(path), errorNumber_(errorNumber) {}

} // namespace ostrel
