// Programming identity records into the chain, retiring a record with
// ZeroPage, and the one-time-programmable life of a chip.
#include "identification/identity_page_rules.h"
#include "tests/identification/onewire/one_wire_fixture.h"

#include <algorithm>

namespace ostrel::testing {
namespace {

using namespace onewire_sim;
using Kind = FakeOperatorMessages::Kind;

TEST_F(OneWireTest, ProgramAsksForTheListOfDevicesAndWritesEachOne) {
    SavePort({NewChip(kFamilyDs2406, 1), NewChip(0x01, 2), NewChip(kFamilyDs2502, 3)});
    Discover();
    Services.Messages.ScriptedAnswers = {true};
    EXPECT_TRUE(Chain.Program(Manager, "QB-100", 7, 3));
    const std::string expected = "Program 1-Wire Devices\r\r" + RomText(Chip(0).Rom) + "\r" +
                                 RomText(Chip(2).Rom) + "\r" +
                                 "With\r\r"
                                 "    Class-ID : QB-100\r"
                                 "    Batch-ID : 7\r"
                                 "    Vendor-ID: 3";
    EXPECT_EQ(Services.Messages.TextsOf(Kind::Confirmation), std::vector<std::string>{expected});
    for (size_t chip : {0u, 2u}) {
        SCOPED_TRACE(chip);
        EXPECT_EQ(PageBytes(Chip(chip), 0), PageBytes(ChipWithRecord(0x12, 0, "QB-100", 7, 3), 0));
    }
    Discover();
    EXPECT_EQ(Chain.Device(0).ClassId, "QB-100");
    EXPECT_EQ(Chain.Device(2).BatchId, 7);
    EXPECT_TRUE(PioAOn(Chip(0)));
}

TEST_F(OneWireTest, NothingIsWrittenWithoutAYes) {
    SavePort({NewChip(kFamilyDs2406, 1)});
    Discover();
    const std::string before = Port.Text();
    Services.Messages.DefaultAnswer = false;
    EXPECT_FALSE(Chain.Program(Manager, "QB-100", 7, 3));
    EXPECT_EQ(Services.Messages.TextsOf(Kind::Confirmation).size(), 1u);
    EXPECT_EQ(Port.Text(), before);
}

TEST_F(OneWireTest, NothingToProgramShowsAnErrorUnlessQuiet) {
    TChip full = NewChip(kFamilyDs2406, 1);
    std::fill(full.Data.begin(), full.Data.end(), 0x00);
    struct Case {
        const char* Name;
        std::vector<TChip> Chips;
        const char* ClassId;
    };
    const Case cases[] = {
        {"every page scratched", {full}, "QB"},
        {"only a foreign family", {NewChip(0x01, 2)}, "QB"},
        {"a record that cannot be encoded", {NewChip(kFamilyDs2406, 3)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (bool quiet : {false, true}) {
            SCOPED_TRACE(quiet);
            SavePort(c.Chips);
            Discover();
            Services.Messages.Entries.clear();
            Chain.Quiet = quiet;
            EXPECT_FALSE(Chain.Program(Manager, c.ClassId, 1, 1));
            std::vector<FakeOperatorMessages::Entry> expected;
            if (!quiet) {
                expected.push_back({Kind::Error, "No Devices to Program"});
            }
            EXPECT_EQ(Services.Messages.Entries, expected);
        }
    }
}

TEST_F(OneWireTest, AQuietChainProgramsWithoutAsking) {
    SavePort({NewChip(kFamilyDs2406, 1)});
    Discover();
    Chain.Quiet = true;
    EXPECT_TRUE(Chain.Program(Manager, "QB", 1, 2));
    EXPECT_TRUE(Services.Messages.Entries.empty());
    EXPECT_EQ(PageBytes(Chip(0), 0), PageBytes(ChipWithRecord(0x12, 0, "QB", 1, 2), 0));
}

TEST_F(OneWireTest, BlockProgrammingIsRetriedTwentyTimes) {
    struct Case {
        int Failures;
        bool Programmed;
    };
    for (const Case& c : {Case{2, true}, Case{20, false}}) {
        SCOPED_TRACE(c.Failures);
        SavePort({NewChip(kFamilyDs2406, 1)});
        Discover();
        Port.Save(TPortState{Port.Load().Chips, {.FailProgramBlocks = c.Failures}});
        Chain.Quiet = true;
        Log.Lines.clear();
        EXPECT_EQ(Chain.Program(Manager, "QB", 1, 2), c.Programmed);
        std::vector<std::string> expected;
        for (int attempt = 0; attempt < c.Failures; ++attempt) {
            expected.push_back("TMProgramBlock Error:-6 RetryCount: " + std::to_string(attempt));
        }
        EXPECT_EQ(LinesStartingWith("TMProgramBlock"), expected);
        EXPECT_EQ(Chip(0).Data[0] != 0xFF, c.Programmed);
    }
}

TEST_F(OneWireTest, AFailedPageStopsTheRunLeavingEarlierDevicesProgrammed) {
    TChip unreachable = NewChip(kFamilyDs2406, 2);
    unreachable.Faults.VanishAfterSessions = 2; // search and read, then gone
    SavePort({NewChip(kFamilyDs2406, 1), unreachable, NewChip(kFamilyDs2406, 3)});
    Discover();
    Chain.Quiet = true;
    EXPECT_FALSE(Chain.Program(Manager, "QB", 1, 2));
    EXPECT_NE(Chip(0).Data[0], 0xFF);
    EXPECT_EQ(Chip(2).Data[0], 0xFF);
}

TEST_F(OneWireTest, WritingTheSameRecordAgainFindsItsPage) {
    SavePort({ChipWithRecord(kFamilyDs2406, 1, "QB", 5, 1)});
    Discover();
    Chain.Quiet = true;
    const std::string before = PageBytes(Chip(0), 0);
    EXPECT_TRUE(Chain.Program(Manager, "QB", 5, 1));
    EXPECT_EQ(FindProgrammablePage(
                  Chain.Device(0).Pages, [](const std::string&) {}, "QB", 5, 1),
              0);
    EXPECT_EQ(PageBytes(Chip(0), 0), before);
    EXPECT_EQ(PageBytes(Chip(0), 1), std::string(32, '\xFF'));
}

TEST_F(OneWireTest, ZeroPageScratchesTheRecordSoTheNextGoesBehindIt) {
    SavePort({ChipWithRecord(kFamilyDs2406, 1, "QB", 5, 1)});
    Discover();
    ASSERT_TRUE(Chain.Device(0).ZeroPage(Manager));
    EXPECT_EQ(PageBytes(Chip(0), 0), std::string(32, '\0'));
    Discover();
    EXPECT_EQ(LinesStartingWith("Page"), std::vector<std::string>{"Page 0 Scratched"});
    EXPECT_EQ(Chain.Device(0).ClassId, "");
    EXPECT_FALSE(HasValidRecord(Chain.Device(0).Pages));
    EXPECT_FALSE(PioAOn(Chip(0)));

    Chain.Quiet = true;
    EXPECT_TRUE(Chain.Program(Manager, "QC", 6, 1));
    Discover();
    EXPECT_EQ(Chain.Device(0).ClassId, "QC");
    EXPECT_EQ(FirstRecordPage(Chain.Device(0).Pages), 1);
}

TEST_F(OneWireTest, ZeroPageWithoutADataPageChangesNothing) {
    SavePort({NewChip(kFamilyDs2406, 1)});
    Discover();
    const std::string before = Port.Text();
    EXPECT_FALSE(Chain.Device(0).ZeroPage(Manager));
    EXPECT_EQ(Port.Text(), before);
    EXPECT_TRUE(
        std::ranges::all_of(Chain.Device(0).Pages.Bytes, [](uint8_t b) { return b == 0xFF; }));
}

} // namespace
} // namespace ostrel::testing
