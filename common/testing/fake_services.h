// Recording fakes of the services for tests. The fake clock advances at once
// and fires due timers in time order; nothing sleeps.
#pragma once

#include "common/services/services.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace ostrel::testing {

class FakeOperatorMessages : public IOperatorMessages {
public:
    enum class Kind { Error, Information, Confirmation };
    struct Entry {
        FakeOperatorMessages::Kind Kind;
        std::string Text;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    void ShowError(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    // Answers from the script in order, then DefaultAnswer.
    bool Confirm(const std::string& text) override;

    std::vector<Entry> Entries;
    std::deque<bool> ScriptedAnswers;
    bool DefaultAnswer = false;

    std::vector<std::string> TextsOf(Kind kind) const;
};

class FakeClock : public IClock {
public:
    TDateTime Now() override { return NowValue; }
    // Advances the clock by duration, firing timers that fall due.
    void Wait(std::chrono::milliseconds duration) override;
    TimerId StartTimer(std::chrono::milliseconds interval, std::function<void()> onTick,
                       bool repeat) override;
    void StopTimer(TimerId timer) override;

    // Same as Wait, for tests that drive time from outside.
    void Advance(std::chrono::milliseconds duration) { Wait(duration); }
    size_t ActiveTimers() const { return timers_.size(); }

    TDateTime NowValue = 45000.5; // 2023-03-15 12:00
    std::vector<std::chrono::milliseconds> Waits;

private:
    struct Timer {
        int64_t DueMs;
        std::chrono::milliseconds Interval;
        std::function<void()> OnTick;
        bool Repeat;
    };
    int64_t elapsedMs_ = 0;
    std::map<TimerId, Timer> timers_;
    TimerId nextId_ = 1;
};

class FakeBusyCursor : public IBusyCursor {
public:
    void Begin() override {
        ++Depth;
        ++Shown;
    }
    void End() override { --Depth; }
    int Depth = 0;
    int Shown = 0;
};

class FakeWebBrowser : public IWebBrowser {
public:
    bool OpenUrl(const std::string& url) override {
        Opened.push_back(url);
        return Succeeds;
    }
    std::vector<std::string> Opened;
    bool Succeeds = true;
};

class FakeWorkstation : public IWorkstation {
public:
    TWorkstationIdentity Identity() override { return Value; }
    TWorkstationIdentity Value{"BENCH-07", "operator", "FACTORY", "1A2B-3C4D",
                               "00-11-22-33-44-55,AA-BB-CC-DD-EE-FF"};
};

class FakeEventLoop : public IEventLoop {
public:
    void ProcessPendingEvents() override { ++Processed; }
    int Processed = 0;
};

// Records the printers whose settings dialog was shown and answers from the
// script in order, then DefaultAnswer; the setup is left as it was.
class FakePrinterSettingsDialog : public IPrinterSettingsDialog {
public:
    bool Edit(const std::string& printerName, TPrinterSetup& setup) override;
    std::vector<std::string> Shown;
    std::deque<bool> ScriptedAnswers;
    bool DefaultAnswer = false;
};

// A full set of fakes, installed for the lifetime of the object.
class FakeServices {
public:
    FakeServices()
        : scope_({&Messages, &Clock, &Cursor, &Browser, &Workstation, &Settings, &EventLoop,
                  &PrinterDialog}) {}
    FakeOperatorMessages Messages;
    FakeClock Clock;
    FakeBusyCursor Cursor;
    FakeWebBrowser Browser;
    FakeWorkstation Workstation;
    TMemorySettings Settings;
    FakeEventLoop EventLoop;
    FakePrinterSettingsDialog PrinterDialog;

private:
    TScopedServices scope_;
};

} // namespace ostrel::testing
