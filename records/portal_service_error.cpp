#include "records/portal_service_error.h"

namespace ostrel {

EPortalServiceError::EPortalServiceError(const std::string& message)
    : std::runtime_error(message) {}

EPortalServiceError::~EPortalServiceError() = default;

} // namespace ostrel
