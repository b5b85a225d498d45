// The switch outputs: SetSwitches, WriteStatus and blinking a board.
#include "identification/onewire/one_wire_identify.h"
#include "tests/identification/onewire/one_wire_fixture.h"

namespace ostrel::testing {
namespace {

using namespace onewire_sim;
using namespace std::chrono_literals;

TEST_F(OneWireTest, SetSwitchesWritesBothFlipFlopsAndKeepsTheOtherBits) {
    TChip chip = NewChip(kFamilyDs2406, 1);
    chip.Status[7] = 0x75; // switches off, search settings 10101
    SavePort({chip});
    Discover();
    TOneWireDevice& device = Chain.Device(0);
    struct Case {
        bool PioAOn, PioBOn;
        uint8_t Status;
    };
    for (const Case& c : {Case{true, false, 0x55}, Case{false, true, 0x35}, Case{true, true, 0x15},
                          Case{false, false, 0x75}}) {
        SCOPED_TRACE(::testing::Message() << c.PioAOn << c.PioBOn);
        EXPECT_TRUE(Manager.SetSwitches(device, c.PioAOn, c.PioBOn));
        EXPECT_EQ(device.PioA, c.PioAOn ? 0 : 1);
        EXPECT_EQ(device.PioB, c.PioBOn ? 0 : 1);
        EXPECT_EQ(Chip(0).SwitchStatus(), c.Status);
    }
}

TEST_F(OneWireTest, SwitchesOfADeviceThatCannotBeAddressedStayAsTheyAre) {
    SavePort({NewChip(kFamilyDs2406, 1)});
    Discover();
    TOneWireDevice& device = Chain.Device(0);
    TPortState port = Port.Load();
    port.Chips[0].Present = false;
    Port.Save(port);
    const std::string before = Port.Text();
    EXPECT_FALSE(Manager.SetSwitches(device, true, true));
    EXPECT_EQ(Port.Text(), before);
    TOneWireSession session = Manager.OpenSession();
    ASSERT_TRUE(session.Setup());
    EXPECT_FALSE(Manager.WriteStatus(device, session));
}

// Only a chip whose status byte was read has its status written back: the
// indicators, the switches and blinking leave any other chip as it was,
// while a chip of the known family beside it is still switched.
TEST_F(OneWireTest, AChipWhoseStatusWasNotReadIsNeverSwitched) {
    TChip foreign = NewChip(0x28, 1);
    foreign.Status[7] = 0x9A;
    TChip unreadable = NewChip(kFamilyDs2406, 1);
    unreadable.Status[7] = 0xD5; // PIO-A on, PIO-B off, search settings 10101
    unreadable.Faults.UnreadableStatus = true;
    struct Case {
        const char* Name;
        TChip Chip;
    };
    for (const Case& c : {Case{"foreign family", foreign}, Case{"status unreadable", unreadable}}) {
        SCOPED_TRACE(c.Name);
        TChip known = NewChip(kFamilyDs2406, 2);
        known.Status[7] = 0x5F; // PIO-A on
        SavePort({c.Chip, known});
        Discover();
        ASSERT_EQ(Chain.Count(), 2);
        EXPECT_EQ(Chip(0), c.Chip);
        EXPECT_FALSE(PioAOn(Chip(1))) << "the blank chip beside it shows PIO-A off";

        TOneWireDevice& device = Chain.Device(0);
        EXPECT_FALSE(Manager.SetSwitches(device, /*pioAOn=*/true, /*pioBOn=*/true));
        IdentifyDevice(Manager, device, Services.Clock);
        EXPECT_EQ(Chip(0), c.Chip);
    }
}

TEST_F(OneWireTest, IdentifyBlinksSixTimesAndRestoresTheSwitches) {
    TChip chip = ChipWithRecord(kFamilyDs2406, 1, "QB", 1, 1);
    SavePort({chip});
    Discover();
    TOneWireDevice& device = Chain.Device(0);
    ASSERT_EQ(device.PioA, 0);
    ASSERT_EQ(device.PioB, 1);
    const uint8_t before = Chip(0).SwitchStatus();
    IdentifyDevice(Manager, device, Services.Clock);
    EXPECT_EQ(Services.Clock.Waits, std::vector<std::chrono::milliseconds>(12, 100ms));
    EXPECT_EQ(Chip(0).SwitchStatus(), before);
    EXPECT_EQ(device.PioA, 0);
    EXPECT_EQ(device.PioB, 1);
}

} // namespace
} // namespace ostrel::testing
