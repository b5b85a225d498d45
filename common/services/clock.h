// Time as the station sees it: now, blocking waits and timers. The real clock
// sleeps; the fake one advances at once, so no test ever waits.
#pragma once

#include "common/com/date_time.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace ostrel {

using TimerId = uint64_t;

class IClock {
public:
    virtual ~IClock() = default;
    // Local wall-clock time as a day count.
    virtual TDateTime Now() = 0;
    // Blocks the calling thread; due timers of this clock may fire meanwhile.
    virtual void Wait(std::chrono::milliseconds duration) = 0;
    // Calls onTick every interval until stopped (or once, when !repeat).
    virtual TimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> onTick,
                               bool repeat) = 0;
    // Stopping an unknown or already stopped timer does nothing.
    virtual void StopTimer(TimerId timer) = 0;
};

} // namespace ostrel
