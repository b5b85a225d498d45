// The port state behind the simulated driver: ROM codes and the state file's
// JSON form.
#include "platform/onewire/port_state.h"
#include "tests/platform/onewire/temporary_port.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace ostrel::onewire_sim {
namespace {

TEST(RomCodeTest, CarriesFamilySerialAndTheDallasCrc) {
    // The worked example of the 1-Wire CRC: family 02, serial 00 00 00 01 B8 1C.
    TRom rom = MakeRom(0x02, 0x0001B81C);
    EXPECT_EQ(rom, (TRom{0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2}));
    EXPECT_EQ(RomCrc(rom.data(), 8), 0) << "a code with its CRC checks to zero";
    EXPECT_EQ(RomSerial(rom), 0x0001B81Cu);
    EXPECT_EQ(RomText(rom), "A200000001B81C02");
    EXPECT_EQ(ParseRomText("a200000001b81c02"), rom);
    for (const char* bad : {"", "A200000001B81C0", "A200000001B81C020", "G200000001B81C02"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseRomText(bad).has_value());
    }
}

TEST(PortStateTest, ABlankChipReadsAllOnesWithBothSwitchesOff) {
    TChip chip = NewChip(kFamilyDs2406, 5);
    EXPECT_TRUE(std::ranges::all_of(chip.Data, [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(chip.Status,
              (std::array<uint8_t, 8>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x7F}));
    EXPECT_EQ(NewChip(kFamilyDs2406, 5, /*externalSupply=*/true).SwitchStatus(), 0xFF);
}

TEST(PortStateTest, JsonKeepsEveryChipAndFault) {
    TPortState port;
    port.Chips = {testing::ChipWithRecord(kFamilyDs2502, 7, "QB-1", 3, 4, /*page=*/1),
                  NewChip(0x01, 8, true)};
    port.Chips[0].Data[0] = 0x00;
    port.Chips[0].Status[7] = 0x1F;
    port.Chips[0].Faults = {{1, 3}, true, 2};
    port.Chips[1].Present = false;
    port.Faults = {3, 4, true};
    EXPECT_EQ(PortStateFromJson(PortStateToJson(port)), port);
}

TEST(PortStateTest, ReportsWhatIsWrongWithAStateFile) {
    TPortState one{{NewChip(kFamilyDs2406, 1)}, {}};
    std::string good = PortStateToJson(one);
    std::string shortRom = good;
    shortRom.replace(shortRom.find(RomText(one.Chips[0].Rom)), 16, "12");
    const std::pair<std::string, std::string> cases[] = {
        {"{\"Chips\": []}", "Format"},
        {shortRom, "Rom must be 16 hexadecimal digits"},
        {"[1, 2", "parse error"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            PortStateFromJson(text);
            ADD_FAILURE() << "accepted";
        } catch (const EPortStateError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace ostrel::onewire_sim
