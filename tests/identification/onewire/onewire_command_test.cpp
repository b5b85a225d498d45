// ostrel-tool onewire, run as separate programs over one state file: the
// file alone carries a chip from one run to the next.
#include "tests/platform/onewire/temporary_port.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace ostrel::testing {
namespace {

using namespace onewire_sim;

struct TRun {
    int Status = -1;
    std::string Out;
};

class OneWireCommandTest : public ::testing::Test {
protected:
    // Runs ostrel-tool onewire with arguments and input on its standard
    // input; the port comes from the environment the test set.
    TRun Tool(const std::string& arguments, const std::string& input = "") {
        std::filesystem::path out = port_.Folder() / "out.txt";
        std::string command = "printf '" + input + "' | " + OSTREL_BINARY_DIR +
                              "/bin/ostrel-tool onewire " + arguments + " >" + out.string() +
                              " 2>&1";
        int status = std::system(command.c_str());
        std::ifstream in(out);
        std::ostringstream text;
        text << in.rdbuf();
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
    }
    static bool Contains(const TRun& run, const std::string& text) {
        return run.Out.find(text) != std::string::npos;
    }

    TTemporaryPort port_;
};

TEST_F(OneWireCommandTest, AChipLivesThroughProgrammingScratchingAndReprogrammingAcrossRuns) {
    port_.Save(TPortState{{NewChip(kFamilyDs2406, 1)}, {}});
    const std::string rom = RomText(MakeRom(kFamilyDs2406, 1));

    TRun program = Tool("program QB-100 7 3 --yes");
    ASSERT_EQ(program.Status, 0) << program.Out;
    EXPECT_TRUE(Contains(program, "Program 1-Wire Devices\n\n" + rom + "\nWith\n\n"))
        << program.Out;

    TRun read = Tool("discover");
    EXPECT_EQ(read.Status, 0);
    EXPECT_TRUE(Contains(read, " Device:" + rom + " ClassId:QB-100 BatchId:7 VendorId:3"))
        << read.Out;

    TRun zero = Tool("zero " + rom);
    EXPECT_EQ(zero.Status, 0) << zero.Out;
    EXPECT_TRUE(Contains(zero, "Page 0 Scratched\n Device:" + rom + " ClassId: BatchId:-1"));

    ASSERT_EQ(Tool("program QB-200 8 3 --yes").Status, 0);
    read = Tool("discover");
    EXPECT_TRUE(
        Contains(read, "Page 0 Scratched\n Device:" + rom + " ClassId:QB-200 BatchId:8 VendorId:3"))
        << read.Out;

    TChip chip = port_.Load().Chips[0];
    EXPECT_EQ(PageBytes(chip, 0), std::string(32, '\0'));
    EXPECT_EQ(PageBytes(chip, 1),
              PageBytes(ChipWithRecord(kFamilyDs2406, 1, "QB-200", 8, 3, 1), 1));
    EXPECT_EQ(PageBytes(chip, 2), std::string(32, '\xFF'));
}

TEST_F(OneWireCommandTest, ProgrammingWaitsForTheOperatorsYes) {
    port_.Save(TPortState{{NewChip(kFamilyDs2406, 1)}, {}});
    const std::string before = port_.Text();
    TRun declined = Tool("program QB 1 1", "n\\n");
    EXPECT_EQ(declined.Status, 1);
    EXPECT_EQ(port_.Text(), before);
    TRun confirmed = Tool("program QB 1 1", "y\\n");
    EXPECT_EQ(confirmed.Status, 0) << confirmed.Out;
    EXPECT_NE(port_.Text(), before);
}

TEST_F(OneWireCommandTest, ReportsWhatCannotBeDone) {
    port_.Save(TPortState{{NewChip(kFamilyDs2406, 1)}, {}});
    struct Case {
        const char* Arguments;
        int Status;
        const char* Says;
    };
    const Case cases[] = {
        {"zero 0000000000000000", 1, "no device 0000000000000000 on the port"},
        {"identify 0000000000000000", 1, "no device 0000000000000000 on the port"},
        {"program QB x 1", 2, "BATCH and VENDOR are whole numbers"},
        {"frobnicate", 2, "usage: ostrel-tool onewire"},
        {"--help", 0, "usage: ostrel-tool onewire discover"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments);
        TRun run = Tool(c.Arguments);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_TRUE(Contains(run, c.Says)) << run.Out;
    }
    TRun zero = Tool("zero " + RomText(MakeRom(kFamilyDs2406, 1)));
    EXPECT_EQ(zero.Status, 1);
    EXPECT_TRUE(Contains(zero, "Error: Failed to Zero page in device"));

    port_.Save(TPortState{});
    TRun empty = Tool("discover");
    EXPECT_EQ(empty.Status, 1);
    EXPECT_TRUE(Contains(empty, "Failed to Find Device - Retry Count: 21"));
}

} // namespace
} // namespace ostrel::testing
