#include "common/services/console_services.h"

#include <ctime>
#include <thread>

namespace ostrel {

TConsoleOperatorMessages::TConsoleOperatorMessages(std::ostream& out) : out_(out) {}

void TConsoleOperatorMessages::ShowError(const std::string& text) {
    out_ << "Error: " << text << '\n' << std::flush;
}

void TConsoleOperatorMessages::ShowInformation(const std::string& text) {
    out_ << "Information: " << text << '\n' << std::flush;
}

bool TConsoleOperatorMessages::Confirm(const std::string& text) {
    out_ << "Confirm: " << text << " -> No\n" << std::flush;
    return false;
}

TDateTime TSystemClock::Now() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    TDateTime date = 0;
    TDateTime time = 0;
    TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec < 60 ? local.tm_sec : 59,
                  static_cast<int>(ms % 1000), time);
    return date + time;
}

void TSystemClock::Wait(std::chrono::milliseconds duration) {
    auto end = std::chrono::steady_clock::now() + duration;
    for (;;) {
        auto next = end;
        TimerId dueId = 0;
        for (auto& [id, timer] : timers_) {
            if (timer.Due < next) {
                next = timer.Due;
                dueId = id;
            }
        }
        std::this_thread::sleep_until(next);
        if (dueId == 0) {
            return;
        }
        auto it = timers_.find(dueId);
        auto onTick = it->second.OnTick;
        if (it->second.Repeat) {
            it->second.Due += it->second.Interval;
        } else {
            timers_.erase(it);
        }
        onTick();
    }
}

TimerId TSystemClock::StartTimer(std::chrono::milliseconds interval, std::function<void()> onTick,
                                 bool repeat) {
    TimerId id = nextId_++;
    timers_[id] =
        Timer{std::chrono::steady_clock::now() + interval, interval, std::move(onTick), repeat};
    return id;
}

void TSystemClock::StopTimer(TimerId timer) {
    timers_.erase(timer);
}

} // namespace ostrel
