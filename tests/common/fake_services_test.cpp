// The fakes other tests rely on: scripted confirmations, timers on the fake
// clock, and installing a set over the defaults.
#include "common/testing/fake_services.h"

#include <gtest/gtest.h>

namespace ostrel::testing {
namespace {

using namespace std::chrono_literals;

TEST(FakeClockTest, FiresTimersInDueOrderAndAdvancesNow) {
    FakeClock clock;
    std::vector<std::string> fired;
    clock.StartTimer(
        300ms, [&] { fired.push_back("b"); }, /*repeat=*/false);
    TimerId repeating = clock.StartTimer(
        100ms, [&] { fired.push_back("a"); }, /*repeat=*/true);
    TDateTime start = clock.Now();
    clock.Wait(350ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "a", "b", "a"}));
    EXPECT_NEAR((clock.Now() - start) * kMillisecondsPerDay, 350, 1e-3);
    clock.StopTimer(repeating);
    clock.Advance(1000ms);
    EXPECT_EQ(fired.size(), 4u);
    EXPECT_EQ(clock.ActiveTimers(), 0u);
}

TEST(FakeClockTest, ATimerStartedFromATickFiresLater) {
    FakeClock clock;
    int second = 0;
    clock.StartTimer(
        10ms,
        [&] {
            clock.StartTimer(
                10ms, [&] { ++second; }, false);
        },
        false);
    clock.Wait(15ms);
    EXPECT_EQ(second, 0);
    clock.Wait(5ms);
    EXPECT_EQ(second, 1);
}

TEST(FakeServicesTest, InstallsOverTheDefaultsAndRestoresThem) {
    IOperatorMessages* before = &OperatorMessages();
    {
        FakeServices fakes;
        fakes.Messages.ScriptedAnswers = {true};
        EXPECT_TRUE(OperatorMessages().Confirm("Program?"));
        EXPECT_FALSE(OperatorMessages().Confirm("Again?"));
        OperatorMessages().ShowError("Bad");
        EXPECT_EQ(fakes.Messages.TextsOf(FakeOperatorMessages::Kind::Error),
                  std::vector<std::string>{"Bad"});
        EXPECT_TRUE(WebBrowser().OpenUrl("http://127.0.0.1/records/x"));
        EXPECT_EQ(fakes.Browser.Opened.size(), 1u);
        {
            TBusyScope busy(BusyCursor());
            EXPECT_EQ(fakes.Cursor.Depth, 1);
        }
        EXPECT_EQ(fakes.Cursor.Depth, 0);
        EXPECT_EQ(&PrinterSettingsDialog(), &fakes.PrinterDialog);
    }
    EXPECT_EQ(&OperatorMessages(), before);
    EXPECT_THROW(WebBrowser(), std::logic_error);
    EXPECT_THROW(PrinterSettingsDialog(), std::logic_error);
}

} // namespace
} // namespace ostrel::testing

namespace ostrel::testing {
namespace {

TEST(MemorySettingsTest, ValuesByServerSectionAndKeyWithDefaults) {
    TMemorySettings settings;
    EXPECT_EQ(settings.ReadInteger("Ostrel", "General", "VendorId", 1), 1);
    settings.WriteInteger("Ostrel", "General", "VendorId", 5);
    EXPECT_EQ(settings.ReadInteger("Ostrel", "General", "VendorId", 1), 5);
    EXPECT_EQ(settings.ReadInteger("Other", "General", "VendorId", 1), 1);
    settings.WriteString("Ostrel", "General", "VendorId", "five");
    EXPECT_EQ(settings.ReadInteger("Ostrel", "General", "VendorId", 1), 1);
    EXPECT_EQ(settings.ReadString("Ostrel", "General", "VendorId", ""), "five");
}

} // namespace
} // namespace ostrel::testing

namespace ostrel::testing {
namespace {

TEST(ServicesTest, FakeSettingsAreInstalledAndRemoved) {
    ISettings* before = &Settings();
    {
        FakeServices fakes;
        Settings().WriteInteger("Ostrel", "General", "VendorId", 3);
        EXPECT_EQ(fakes.Settings.ReadInteger("Ostrel", "General", "VendorId", 1), 3);
    }
    EXPECT_EQ(&Settings(), before);
}

} // namespace
} // namespace ostrel::testing

namespace ostrel::testing {
namespace {

// A plug-in replaces the defaults; services a test installs come first
// whether they were installed before or after, and each scope restores what
// it found.
TEST(ServicesTest, InstalledServicesComeBeforeReplacedDefaults) {
    IOperatorMessages* console = &OperatorMessages();
    FakeOperatorMessages pluginMessages;
    FakeWebBrowser pluginBrowser;
    {
        TScopedDefaultServices plugin({.Messages = &pluginMessages, .Browser = &pluginBrowser});
        EXPECT_EQ(&OperatorMessages(), &pluginMessages);
        EXPECT_EQ(&WebBrowser(), &pluginBrowser);
        {
            FakeServices fakes;
            EXPECT_EQ(&OperatorMessages(), &fakes.Messages);
            EXPECT_EQ(&WebBrowser(), &fakes.Browser);
        }
        EXPECT_EQ(&OperatorMessages(), &pluginMessages);
    }
    EXPECT_EQ(&OperatorMessages(), console);
    EXPECT_THROW(WebBrowser(), std::logic_error);

    FakeServices fakes;
    {
        TScopedDefaultServices plugin({.Messages = &pluginMessages});
        EXPECT_EQ(&OperatorMessages(), &fakes.Messages);
        OperatorMessages().ShowError("to the test");
    }
    EXPECT_TRUE(pluginMessages.Entries.empty());
    EXPECT_EQ(fakes.Messages.Entries.size(), 1u);
}

} // namespace
} // namespace ostrel::testing
