// A form's timer on the clock service, driven by the fake clock.
#include "common/testing/fake_services.h"
#include "station/clock_timer.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// The fake services supply the clock the timer runs on. With a 300 ms interval, 299 ms gives no
// tick and the 300th ms gives the first one.
TEST(ClockTimerTest, TicksEveryIntervalWhileEnabled) {
    testing::FakeServices fakes;
    int ticks = 0;
    TClockTimer timer(300ms, [&] { ++ticks; });
    EXPECT_FALSE(timer.Enabled());
    fakes.Clock.Advance(1000ms);
    EXPECT_EQ(ticks, 0) << "disabled at first";

    timer.Start();
    EXPECT_TRUE(timer.Enabled());
    fakes.Clock.Advance(299ms);
    EXPECT_EQ(ticks, 0);
    fakes.Clock.Advance(1ms);
    EXPECT_EQ(ticks, 1);
    // Starting an enabled timer does not move its next tick.
    fakes.Clock.Advance(200ms);
    timer.Start();
    fakes.Clock.Advance(100ms);
    EXPECT_EQ(ticks, 2);

    timer.Stop();
    EXPECT_FALSE(timer.Enabled());
    fakes.Clock.Advance(1000ms);
    EXPECT_EQ(ticks, 2);
    // Once stopped, the timer leaves no active timer registered on the clock.
    EXPECT_EQ(fakes.Clock.ActiveTimers(), 0u);
}

TEST(ClockTimerTest, ATickMayStopItsTimer) {
    testing::FakeServices fakes;
    int ticks = 0;
    TClockTimer* self = nullptr;
    // The lambda captures self by reference, so setting it after construction is enough. Stopping
    // inside the tick leaves 1000 ms with one tick only.
    TClockTimer timer(300ms, [&] {
        ++ticks;
        self->Stop();
    });
    self = &timer;
    timer.Start();
    fakes.Clock.Advance(1000ms);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.Enabled());
}

TEST(ClockTimerTest, StopsOnTheClockItStartedOnAndWhenDestroyed) {
    testing::FakeServices outer;
    int ticks = 0;
    {
        TClockTimer timer(300ms, [&] { ++ticks; });
        timer.Start();
        {
            // While the inner services exist, Stop still removes the timer from the outer clock it
            // started on, and Start registers it on the inner clock.
            testing::FakeServices inner;
            timer.Stop();
            EXPECT_EQ(outer.Clock.ActiveTimers(), 0u);
            timer.Start();
            EXPECT_EQ(inner.Clock.ActiveTimers(), 1u);
            timer.Stop();
        }
        // Restarted on the outer clock once the inner services are gone. Leaving the scope
        // destroys the timer, which removes it, so no tick ever runs.
        timer.Start();
    }
    EXPECT_EQ(outer.Clock.ActiveTimers(), 0u);
    outer.Clock.Advance(1000ms);
    EXPECT_EQ(ticks, 0);
}

} // namespace
} // namespace ostrel
