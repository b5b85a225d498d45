// The hourglass cursor shown during long steps. Begin/End nest.
#pragma once

namespace ostrel {

class IBusyCursor {
public:
    virtual ~IBusyCursor() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

// Shows the hourglass for the lifetime of the scope, exceptions included.
class TBusyScope {
public:
    explicit TBusyScope(IBusyCursor& cursor) : cursor_(cursor) { cursor_.Begin(); }
    ~TBusyScope() { cursor_.End(); }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    IBusyCursor& cursor_;
};

} // namespace ostrel
