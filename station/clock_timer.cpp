#include "station/clock_timer.h"

#include "common/services/services.h"

namespace ostrel {

TClockTimer::TClockTimer(std::chrono::milliseconds interval, std::function<void()> onTick)
    : interval_(interval), onTick_(std::move(onTick)) {}

TClockTimer::~TClockTimer() {
    Stop();
}

void TClockTimer::Start() {
    if (Enabled()) {
        return;
    }
    clock_ = &Clock();
    timer_ = clock_->StartTimer(
        interval_, [this] { onTick_(); }, /*repeat=*/true);
}

void TClockTimer::Stop() {
    if (!Enabled()) {
        return;
    }
    clock_->StopTimer(timer_);
    clock_ = nullptr;
}

} // namespace ostrel
