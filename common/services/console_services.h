// Services for processes without a window: messages on standard error, the
// system clock, a cursor that shows nothing and no event loop.
#pragma once

#include "common/services/busy_cursor.h"
#include "common/services/clock.h"
#include "common/services/event_loop.h"
#include "common/services/operator_messages.h"

#include <map>
#include <ostream>

namespace ostrel {

// "Error: text" and "Information: text" lines; confirmations are answered No,
// since nobody is there to say Yes.
class TConsoleOperatorMessages : public IOperatorMessages {
public:
    explicit TConsoleOperatorMessages(std::ostream& out);
    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    bool Confirm(const std::string& text) override;

private:
    std::ostream& out_;
};

// Real time. Timers fire only inside Wait, on the waiting thread, since a
// console process has no event loop.
class TSystemClock : public IClock {
public:
    TDateTime Now() override;
    void Wait(std::chrono::milliseconds duration) override;
    TimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> onTick,
                       bool repeat) override;
    void StopTimer(TimerId timer) override;

private:
    struct Timer {
        std::chrono::steady_clock::time_point Due;
        std::chrono::milliseconds Interval;
        std::function<void()> OnTick;
        bool Repeat;
    };
    std::map<TimerId, Timer> timers_;
    TimerId nextId_ = 1;
};

class TNoBusyCursor : public IBusyCursor {
public:
    void Begin() override {}
    void End() override {}
};

// A console process has no interface events waiting.
class TNoEventLoop : public IEventLoop {
public:
    void ProcessPendingEvents() override {}
};

} // namespace ostrel
