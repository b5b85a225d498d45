// GuardHandler runs a form's event handler. An exception it raises must not
// leave through Qt's event loop: it is shown to the operator in an error box
// and the form keeps working. RunOperatorStep runs one of the operator's
// steps that way, one at a time.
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

// Runs the step unless running says another one runs (a step's progress
// paints can let a second click through), then, whether the step failed or
// not, the refresh.
template <class Body, class Refresh>
void RunOperatorStep(bool& running, Body&& body, Refresh&& refresh) {
    if (running) {
        return;
    }
    running = true;
    GuardHandler(body);
    running = false;
    GuardHandler(refresh);
}

} // namespace ostrel
