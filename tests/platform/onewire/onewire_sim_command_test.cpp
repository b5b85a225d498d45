// onewire-sim, run as a program: setting up chips, listing them, setting
// faults, and refusing bad arguments.
#include "common/hex_digits.h"
#include "tests/platform/onewire/temporary_port.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <span>
#include <sstream>
#include <sys/wait.h>

namespace ostrel::testing {
namespace {

using namespace onewire_sim;

struct TRun {
    int Status = -1;
    std::string Out;
};

class OneWireSimCommandTest : public ::testing::Test {
protected:
    // Runs onewire-sim with arguments (shell words) and collects its output.
    TRun Sim(const std::string& arguments) {
        std::filesystem::path out = port_.Folder() / "out.txt";
        std::string command = std::string(OSTREL_BINARY_DIR) + "/bin/onewire-sim " + arguments +
                              " >" + out.string() + " 2>&1";
        int status = std::system(command.c_str());
        std::ifstream in(out);
        std::ostringstream text;
        text << in.rdbuf();
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
    }
    std::string File() const { return port_.File().string(); }

    TTemporaryPort port_;
};

// A page's bytes as onewire-sim --write takes them: 64 hexadecimal digits.
std::string PageDigits(const TChip& chip, int page) {
    return HexText(std::span(chip.Data).subspan(page * kPageSize, kPageSize));
}

TEST_F(OneWireSimCommandTest, AddsEveryKindOfChip) {
    const std::string testBoard = PageDigits(ChipWithRecord(kFamilyDs2406, 0, "TB", 1, 1), 0);
    const std::string record = PageDigits(ChipWithRecord(kFamilyDs2406, 0, "QB-9", 2, 3), 0);
    ASSERT_EQ(Sim("add " + File() + " ds2406").Status, 0);
    ASSERT_EQ(Sim("add " + File() + " ds2502 --serial 0A").Status, 0);
    TRun board = Sim("add " + File() + " ds2406 --write 0 " + testBoard);
    ASSERT_EQ(board.Status, 0) << board.Out;
    ASSERT_EQ(Sim("add " + File() + " family=01 --vcc").Status, 0);
    ASSERT_EQ(Sim("add " + File() + " ds2406 --scratch 0 --write 1 " + record).Status, 0);
    // Programming only clears bits: a page written over keeps what both left.
    ASSERT_EQ(Sim("add " + File() + " ds2406 --write 2 " + std::string(64, 'F') + " --write 2 " +
                  std::string(62, 'F') + "0f")
                  .Status,
              0);

    TPortState port = port_.Load();
    ASSERT_EQ(port.Chips.size(), 6u);
    EXPECT_EQ(port.Chips[0].Rom, MakeRom(kFamilyDs2406, 1));
    EXPECT_EQ(port.Chips[1].Rom, MakeRom(kFamilyDs2502, 0x0A));
    EXPECT_EQ(port.Chips[2].Rom, MakeRom(kFamilyDs2406, 0x0B));
    EXPECT_EQ(board.Out, RomText(port.Chips[2].Rom) + "\n");
    EXPECT_EQ(PageBytes(port.Chips[2], 0),
              PageBytes(ChipWithRecord(kFamilyDs2406, 0, "TB", 1, 1), 0));
    EXPECT_EQ(port.Chips[3].Family(), 0x01);
    EXPECT_EQ(port.Chips[3].SwitchStatus(), 0xFF);
    EXPECT_EQ(PageBytes(port.Chips[4], 0), std::string(32, '\0'));
    EXPECT_EQ(PageBytes(port.Chips[4], 1),
              PageBytes(ChipWithRecord(kFamilyDs2406, 0, "QB-9", 2, 3, 1), 1));
    EXPECT_EQ(PageBytes(port.Chips[5], 2), std::string(31, '\xFF') + '\x0F');

    EXPECT_EQ(Sim("add " + File() + " ds2406 --serial 1").Status, 1) << "the same ROM code again";
    EXPECT_EQ(port_.Load(), port);
}

TEST_F(OneWireSimCommandTest, ListsChipsWithTheirSwitchesAndPages) {
    TPortState port;
    port.Chips = {ChipWithRecord(kFamilyDs2406, 1, "TB", 1, 1), NewChip(0x01, 2)};
    port.Chips[0].Status[7] = 0x5F;
    port.Chips[0].Data[32] = 0x00;
    std::fill_n(port.Chips[0].Data.begin() + 64, 32, 0x00);
    port.Chips[1].Present = false;
    port_.Save(port);
    TRun list = Sim("list " + File());
    ASSERT_EQ(list.Status, 0) << list.Out;
    const std::string expected[] = {
        "2 chip(s)",
        RomText(port.Chips[0].Rom) + "  DS2406  on the bus  PIO-A on  PIO-B off  supply no",
        "  status  FF FF FF FF FF FF 00 5F",
        "  page 0  54 42 20 20 20 20 20 20 20 20 20 20 20 20 20 20 "
        "00 00 00 01 00 00 00 01 FF FF FF FF FF FF FF FF\n          written\n",
        "  page 1  00 FF FF",
        "  page 2  00 00 00",
        "          scratched\n  page 3  FF FF",
        "          unwritten\n",
        RomText(port.Chips[1].Rom) + "  family 01  gone",
    };
    for (const std::string& line : expected) {
        EXPECT_NE(list.Out.find(line), std::string::npos) << line << "\n" << list.Out;
    }
}

TEST_F(OneWireSimCommandTest, SetsPortAndChipFaults) {
    port_.Save(TPortState{{NewChip(kFamilyDs2406, 1)}, {}});
    std::string rom = RomText(MakeRom(kFamilyDs2406, 1));
    TRun run = Sim("fault " + File() +
                   " --fail-session-starts 2 --fail-program-blocks 3 --interrupt-next-write yes"
                   " --chip " +
                   rom +
                   " --unreadable-pages 0,2 --unreadable-status yes --vanish-after-sessions 4"
                   " --present no");
    ASSERT_EQ(run.Status, 0) << run.Out;
    TPortState port = port_.Load();
    EXPECT_EQ(port.Faults, (TPortFaults{2, 3, true}));
    EXPECT_EQ(port.Chips[0].Faults, (TChipFaults{{0, 2}, true, 4}));
    EXPECT_FALSE(port.Chips[0].Present);
}

TEST_F(OneWireSimCommandTest, RefusesBadArgumentsAndLeavesTheFile) {
    port_.Save(TPortState{{NewChip(kFamilyDs2406, 1)}, {}});
    const std::string before = port_.Text();
    const std::pair<std::string, int> cases[] = {
        {"init " + File(), 1},
        {"add " + File() + " ds2407", 2},
        {"add " + File() + " ds2406 --page 4", 2},
        {"add " + File() + " test-board", 2},
        {"add " + File() + " ds2406 --write 0", 2},
        {"add " + File() + " ds2406 --write 0 " + std::string(63, '0'), 2},
        {"add " + File() + " ds2406 --write 0 " + std::string(62, '0') + "0g", 2},
        {"add " + File() + " ds2406 --write 4 " + std::string(64, '0'), 2},
        {"fault " + File() + " --unreadable-status yes", 2},
        {"fault " + File() + " --chip 0000000000000000", 1},
        {"list", 2},
        {"frobnicate " + File(), 2},
    };
    for (const auto& [arguments, status] : cases) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(Sim(arguments).Status, status);
        EXPECT_EQ(port_.Text(), before);
    }
    EXPECT_EQ(Sim("init " + File() + " --force").Status, 0);
    EXPECT_TRUE(port_.Load().Chips.empty());
}

TEST_F(OneWireSimCommandTest, EveryCommandExplainsItself) {
    for (const char* command : {"init", "add", "list", "fault"}) {
        SCOPED_TRACE(command);
        TRun help = Sim(std::string(command) + " --help");
        EXPECT_EQ(help.Status, 0);
        EXPECT_EQ(help.Out.rfind(std::string("usage: onewire-sim ") + command, 0), 0u) << help.Out;
    }
    EXPECT_EQ(Sim("--help").Status, 0);
}

} // namespace
} // namespace ostrel::testing
