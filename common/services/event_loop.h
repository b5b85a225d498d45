// The user interface's event loop as long steps see it: a step that blocks
// the interface thread lets the pending events run before it goes on.
#pragma once

namespace ostrel {

class IEventLoop {
public:
    virtual ~IEventLoop() = default;
    // Runs the events that are waiting, then returns.
    virtual void ProcessPendingEvents() = 0;
};

} // namespace ostrel
