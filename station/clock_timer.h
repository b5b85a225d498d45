// TClockTimer: a form's timer on the clock service: an interval, enabled or
// not, and a handler called on every tick while enabled. Tests drive it
// through the fake clock.
#pragma once

#include "common/services/clock.h"

#include <chrono>
#include <functional>

namespace ostrel {

class TClockTimer {
public:
    TClockTimer(std::chrono::milliseconds interval, std::function<void()> onTick);
    ~TClockTimer();
    TClockTimer(const TClockTimer&) = delete;
    TClockTimer& operator=(const TClockTimer&) = delete;

    std::chrono::milliseconds Interval() const { return interval_; }
    bool Enabled() const { return clock_ != nullptr; }
    // Starts the timer on the clock installed now; the first tick comes one
    // interval later. Starting an enabled timer changes nothing.
    void Start();
    // The timer is stopped on the clock it was started on.
    void Stop();

private:
    std::chrono::milliseconds interval_;
    std::function<void()> onTick_;
    IClock* clock_ = nullptr;
    TimerId timer_ = 0;
};

} // namespace ostrel
