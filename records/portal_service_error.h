// EPortalServiceError: the exception raised for every XML parse error and for
// failures reported by portal services.
#pragma once

#include <stdexcept>
#include <string>

namespace ostrel {

class EPortalServiceError : public std::runtime_error {
public:
    explicit EPortalServiceError(const std::string& message);
    // Defined out of line so that the class has one type identity in every
    // module that catches it.
    ~EPortalServiceError() override;
};

} // namespace ostrel
