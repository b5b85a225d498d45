#include "common/com/guard.h"

namespace ostrel {

EStatusError::EStatusError(HResult status, const std::string& context)
    : std::runtime_error(context.empty() ? StatusText(status)
                                         : context + ": " + StatusText(status)),
      status_(status) {}

HResult CheckStatus(HResult status, const std::string& context) {
    if (Failed(status)) {
        throw EStatusError(status, context);
    }
    return status;
}

} // namespace ostrel
