// Discovery: the search with its retries and log lines, reading the devices,
// setting the test board apart and lighting the indicators.
#include "identification/identity_page_rules.h"
#include "tests/identification/onewire/one_wire_fixture.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace ostrel::testing {
namespace {

using namespace onewire_sim;

const std::string kHeader = "Discover 1-Wire Devices ----------------------";
const std::string kFooter(46, '-');

TEST_F(OneWireTest, AnEmptyPortIsSearchedTwentyOneTimes) {
    struct Case {
        const char* Name;
        bool Adapter;
        const char* Failure;
    };
    for (const Case& c : {Case{"no device", true, "Failed TMFirst"},
                          Case{"no adapter", false, "Failed To Start Session"}}) {
        SCOPED_TRACE(c.Name);
        SavePort({});
        if (!c.Adapter) {
            std::filesystem::remove(Port.File());
        }
        Discover();
        std::vector<std::string> expected = {kHeader};
        expected.insert(expected.end(), 21, c.Failure);
        expected.insert(expected.end(),
                        {"", "Failed to Find Device - Retry Count: 21", kFooter, ""});
        EXPECT_EQ(Log.Lines, expected);
        EXPECT_EQ(Chain.Count(), 0);
        EXPECT_EQ(Chain.TestBoard, nullptr);
    }
}

TEST_F(OneWireTest, ADeviceFoundAtTheFirstAttemptIsReadAndLogged) {
    SavePort({ChipWithRecord(kFamilyDs2406, 1, "QB-100", 7, 3)});
    Discover();
    EXPECT_EQ(Log.Lines,
              (std::vector<std::string>{kHeader, DeviceLine(Chip(0), "QB-100", 7, 3), "",
                                        "Found 1 Device(s) - Retry Count: 1", kFooter, ""}));
    ASSERT_EQ(Chain.Count(), 1);
    TOneWireDevice& device = Chain.Device(0);
    EXPECT_EQ(device.RomId, RomText(Chip(0).Rom));
    EXPECT_EQ(device.Kind, 1);
    EXPECT_EQ(device.ClassId, "QB-100");
    EXPECT_TRUE(PioAOn(Chip(0))) << "a device holding a valid record has its PIO-A on";
}

TEST_F(OneWireTest, FailedSessionStartsCountAsAttempts) {
    SavePort({NewChip(kFamilyDs2502, 1)}, {.FailSessionStarts = 3});
    Discover();
    EXPECT_EQ(LinesStartingWith("Failed"), std::vector<std::string>(3, "Failed To Start Session"));
    EXPECT_EQ(LinesStartingWith("Found"),
              std::vector<std::string>{"Found 1 Device(s) - Retry Count: 4"});
    ASSERT_EQ(Chain.Count(), 1);
    EXPECT_EQ(Chain.Device(0).Kind, 2);
}

TEST_F(OneWireTest, ReadingTakesTheStatusBitsAndTheFirstRecordAfterScratchedPages) {
    TChip chip = ChipWithRecord(kFamilyDs2406, 1, "QB-2", 9, 4, /*page=*/1);
    std::fill_n(chip.Data.begin(), kPageSize, 0x00);
    std::fill_n(chip.Data.begin() + 2 * kPageSize, kPageSize, 0x00);
    chip.Status[7] = 0x9A;
    SavePort({chip});
    Discover();
    ASSERT_EQ(Chain.Count(), 1);
    TOneWireDevice& device = Chain.Device(0);
    EXPECT_EQ(LinesStartingWith("Page"),
              (std::vector<std::string>{"Page 0 Scratched", "Page 2 Scratched"}));
    EXPECT_EQ(device.ClassId, "QB-2");
    EXPECT_EQ(device.BatchId, 9);
    EXPECT_EQ(device.VendorId, 4);
    EXPECT_TRUE(HasValidRecord(device.Pages));
    EXPECT_EQ(FirstRecordPage(device.Pages), 1);
    EXPECT_EQ((std::vector{device.Vcc, device.PioB, device.PioA, device.Css4, device.Css3,
                           device.Css2, device.Css1, device.Css0}),
              (std::vector{1, 0, 0, 1, 1, 0, 1, 0}));
}

TEST_F(OneWireTest, UnreadablePagesAndStatusKeepTheirImage) {
    TChip chip = ChipWithRecord(kFamilyDs2406, 1, "QB-3", 1, 1, /*page=*/0);
    std::copy_n(ChipWithRecord(kFamilyDs2406, 1, "QB-4", 2, 2).Data.begin(), kPageSize,
                chip.Data.begin() + kPageSize);
    chip.Status[7] = 0xFF;
    chip.Faults.UnreadablePages = {0};
    chip.Faults.UnreadableStatus = true;
    SavePort({chip});
    Discover();
    ASSERT_EQ(Chain.Count(), 1);
    TOneWireDevice& device = Chain.Device(0);
    EXPECT_EQ(device.ClassId, "QB-4") << "the unreadable page 0 is skipped";
    EXPECT_TRUE(std::ranges::all_of(device.Pages.Page(0), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(device.Vcc, 0) << "the status bits keep their values";
}

TEST_F(OneWireTest, ALoneTestBoardStaysABoard) {
    SavePort({ChipWithRecord(kFamilyDs2406, 1, "TB-FIX", 5, 1)});
    Discover();
    EXPECT_EQ(LinesStartingWith("Found"),
              (std::vector<std::string>{"Found Test Board", "Found 1 Device(s) - Retry Count: 1"}));
    ASSERT_EQ(Chain.Count(), 1);
    EXPECT_TRUE(Chain.IsTestBoardOnly());
    EXPECT_EQ(Chain.TestBoard, nullptr);
    EXPECT_TRUE(PioAOn(Chip(0)));
    EXPECT_FALSE(PioBOn(Chip(0)));
}

TEST_F(OneWireTest, TheTestBoardNearestTheStartIsSetApartAndTheOtherFreed) {
    SavePort({NewChip(kFamilyDs2406, 1), ChipWithRecord(kFamilyDs2406, 2, "TB", 5, 1),
              ChipWithRecord(kFamilyDs2502, 3, "TB2", 6, 1)});
    Discover();
    EXPECT_EQ(LinesStartingWith("Found"),
              (std::vector<std::string>{"Found Test Board", "Found Test Board",
                                        "Found 3 Device(s) - Retry Count: 1"}));
    ASSERT_EQ(Chain.Count(), 1);
    EXPECT_EQ(Chain.Device(0).RomId, RomText(Chip(0).Rom));
    ASSERT_NE(Chain.TestBoard, nullptr);
    EXPECT_EQ(Chain.TestBoard->RomId, RomText(Chip(1).Rom));
    // The board is blank, so the test board shows PIO-B on and PIO-A off.
    EXPECT_FALSE(PioAOn(Chip(0)));
    EXPECT_TRUE(PioBOn(Chip(1)));
    EXPECT_FALSE(PioAOn(Chip(1)));
    EXPECT_EQ(Chip(2).SwitchStatus(), 0x7F) << "the freed second test board is not written";
}

TEST_F(OneWireTest, TheTestBoardLightsPioAWhenEveryBoardIsIdentified) {
    SavePort({ChipWithRecord(kFamilyDs2406, 1, "TB", 5, 1),
              ChipWithRecord(kFamilyDs2406, 2, "QB", 5, 1),
              ChipWithRecord(kFamilyDs2502, 3, "QC", 5, 1)});
    Discover();
    ASSERT_NE(Chain.TestBoard, nullptr);
    EXPECT_TRUE(PioAOn(Chip(0)));
    EXPECT_TRUE(PioBOn(Chip(0)));
    EXPECT_TRUE(PioAOn(Chip(1)));
    EXPECT_TRUE(PioAOn(Chip(2)));
}

TEST_F(OneWireTest, ADiscoveryFindingOnlyATestBoardKeepsThePreviousTestBoard) {
    SavePort({NewChip(kFamilyDs2406, 1), ChipWithRecord(kFamilyDs2406, 2, "TB", 5, 1)});
    Discover();
    ASSERT_NE(Chain.TestBoard, nullptr);
    const TOneWireDevice* previous = Chain.TestBoard.get();
    SavePort({ChipWithRecord(kFamilyDs2406, 3, "TB", 6, 1)});
    Discover();
    EXPECT_EQ(Chain.Count(), 1);
    EXPECT_EQ(Chain.TestBoard.get(), previous);
    SavePort({});
    Discover();
    EXPECT_EQ(Chain.TestBoard, nullptr);
}

TEST_F(OneWireTest, AForeignFamilyIsListedButNeverReadSwitchedOrProgrammed) {
    TChip foreign = ChipWithRecord(0x01, 1, "QB", 5, 1);
    foreign.Status[7] = 0x5F; // PIO-A on
    SavePort({foreign, NewChip(kFamilyDs2406, 2)});
    Discover();
    ASSERT_EQ(Chain.Count(), 2);
    TOneWireDevice& device = Chain.Device(0);
    EXPECT_EQ(device.Kind, 0);
    EXPECT_EQ(Log.Lines[1], DeviceLine(foreign, "", -1, -1));
    EXPECT_EQ(Chip(0), foreign) << "its status byte is not written";

    Services.Messages.DefaultAnswer = true;
    EXPECT_TRUE(Chain.Program(Manager, "QB-7", 1, 1));
    EXPECT_EQ(Chip(0), foreign) << "never programmed";
}

TEST_F(OneWireTest, AChipLeavingTheBusAfterTheSearchStaysUnread) {
    TChip vanishing = ChipWithRecord(kFamilyDs2406, 1, "QB", 5, 1);
    vanishing.Faults.VanishAfterSessions = 1; // found by the search, gone for the read
    TChip second = ChipWithRecord(kFamilyDs2406, 2, "QC", 5, 1);
    SavePort({vanishing, second});
    Discover();
    ASSERT_EQ(Chain.Count(), 2);
    EXPECT_EQ(Log.Lines[1], DeviceLine(vanishing, "", -1, -1));
    EXPECT_EQ(Log.Lines[2], DeviceLine(second, "QC", 5, 1));
    EXPECT_FALSE(Chip(0).Present);
    EXPECT_FALSE(PioAOn(Chip(1))) << "the indicators stop at the device that cannot be addressed";
}

TEST_F(OneWireTest, FindByRomIdIgnoresTheCaseOfHexLetters) {
    SavePort({NewChip(kFamilyDs2406, 0xABCDEF), NewChip(kFamilyDs2406, 0xFEDCBA)});
    Discover();
    const std::string second = RomText(Chip(1).Rom);
    std::string lower = second;
    std::ranges::transform(lower, lower.begin(),
                           [](char c) { return static_cast<char>(std::tolower(c)); });
    for (const std::string& text : {second, lower}) {
        SCOPED_TRACE(text);
        ASSERT_NE(Chain.FindByRomId(text), nullptr);
        EXPECT_EQ(Chain.FindByRomId(text), &Chain.Device(1));
    }
    EXPECT_EQ(Chain.FindByRomId(second.substr(1)), nullptr);
}

TEST(OneWireManagerTest, ThePortComesFromTheDefaultPortSetting) {
    TTemporaryPort port;
    std::filesystem::path config = port.Folder() / "onewire.json";
    std::ofstream(config) << R"({"PortNumber": 3, "PortType": 6, "StateFile": "port.json"})";
    unsetenv("OSTREL_ONEWIRE_PORT");
    setenv("OSTREL_ONEWIRE_CONFIG", config.c_str(), 1);
    TOneWireManager configured;
    EXPECT_EQ(configured.PortNumber, 3);
    EXPECT_EQ(configured.PortType, 6);
    std::filesystem::remove(config);
    TOneWireManager unset;
    EXPECT_EQ(unset.PortNumber, 1);
    EXPECT_EQ(unset.PortType, 1);
    unsetenv("OSTREL_ONEWIRE_CONFIG");
}

} // namespace
} // namespace ostrel::testing
