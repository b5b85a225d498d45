// GuardHandler runs a form's event handler. An exception it raises must not
// leave through Qt's event loop: it is shown to the operator in an error box
// and the form keeps working.
#pragma once

#include "common/services/services.h"

#include <exception>

namespace ostrel {

template <class Body> void GuardHandler(Body&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        OperatorMessages().ShowError(error.what());
    }
}

} // namespace ostrel
