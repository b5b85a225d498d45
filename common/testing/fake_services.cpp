#include "common/testing/fake_services.h"

namespace ostrel::testing {

namespace {
// The next scripted answer, or the default once the script is used up.
bool NextAnswer(std::deque<bool>& script, bool defaultAnswer) {
    if (script.empty()) {
        return defaultAnswer;
    }
    bool answer = script.front();
    script.pop_front();
    return answer;
}
} // namespace

void FakeOperatorMessages::ShowError(const std::string& text) {
    Entries.push_back({Kind::Error, text});
}

void FakeOperatorMessages::ShowInformation(const std::string& text) {
    Entries.push_back({Kind::Information, text});
}

bool FakeOperatorMessages::Confirm(const std::string& text) {
    Entries.push_back({Kind::Confirmation, text});
    return NextAnswer(ScriptedAnswers, DefaultAnswer);
}

std::vector<std::string> FakeOperatorMessages::TextsOf(Kind kind) const {
    std::vector<std::string> texts;
    for (const auto& entry : Entries) {
        if (entry.Kind == kind) {
            texts.push_back(entry.Text);
        }
    }
    return texts;
}

bool FakePrinterSettingsDialog::Edit(const std::string& printerName, TPrinterSetup&) {
    Shown.push_back(printerName);
    return NextAnswer(ScriptedAnswers, DefaultAnswer);
}

void FakeClock::Wait(std::chrono::milliseconds duration) {
    Waits.push_back(duration);
    const int64_t end = elapsedMs_ + duration.count();
    for (;;) {
        auto due = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.DueMs <= end &&
                (due == timers_.end() || it->second.DueMs < due->second.DueMs)) {
                due = it;
            }
        }
        if (due == timers_.end()) {
            break;
        }
        NowValue += static_cast<double>(due->second.DueMs - elapsedMs_) / kMillisecondsPerDay;
        elapsedMs_ = due->second.DueMs;
        auto onTick = due->second.OnTick;
        if (due->second.Repeat) {
            due->second.DueMs += std::max<int64_t>(1, due->second.Interval.count());
        } else {
            timers_.erase(due);
        }
        onTick();
    }
    NowValue += static_cast<double>(end - elapsedMs_) / kMillisecondsPerDay;
    elapsedMs_ = end;
}

TimerId FakeClock::StartTimer(std::chrono::milliseconds interval, std::function<void()> onTick,
                              bool repeat) {
    TimerId id = nextId_++;
    timers_[id] = Timer{elapsedMs_ + interval.count(), interval, std::move(onTick), repeat};
    return id;
}

void FakeClock::StopTimer(TimerId timer) {
    timers_.erase(timer);
}

} // namespace ostrel::testing
