// ostrel-tool load: the loader line, the image file and the messages.
#include "tests/loaders/hex_line.h"
#include "tests/support/program.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <string>

namespace ostrel {
namespace {

using namespace ostrel::testing;

const std::string kFixtures = std::string(OSTREL_FIXTURES) + "/loaders/";

TEST(LoadCommandTest, ElfFileWritesTheLowBytesOfTheImage) {
    TScratchFolder folder;
    const std::string out = folder.PathOf("image.bin");
    TProcessResult run = RunOstrelTool({"load", kFixtures + "program.elf", "--out", out});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "loader=elf ok=true size=4128 errors=0\n");
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(TScratchFolder::Read(out),
              std::string(0x1000, '\0') + TScratchFolder::Read(kFixtures + "program-text.bin"));
}

TEST(LoadCommandTest, BinaryFileAboveTheMinimumImage) {
    TScratchFolder folder;
    std::string bytes(70000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 13 & 0xFF);
    }
    const std::string out = folder.PathOf("image.bin");
    TProcessResult run = RunOstrelTool({"load", folder.Write("data.bin", bytes), "--out", out});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "loader=bin ok=true size=70000 errors=0\n");
    EXPECT_EQ(TScratchFolder::Read(out), bytes);
}

TEST(LoadCommandTest, HexErrorsGoToStandardErrorAndCellsWidenTheImage) {
    TScratchFolder folder;
    const std::string hex =
        folder.Write("high.HEX", HexLine(0, 0x10, {0x5A}) + "\n" + HexLine(4, 0, {0x00, 0x02}) +
                                     "\n" + HexLine(0, 0x0000, {0xA5}) + "\n:00000001FF\n");

    TProcessResult small = RunOstrelTool({"load", hex});
    EXPECT_EQ(small.ExitCode, 1);
    EXPECT_EQ(small.Out, "loader=hex ok=false size=17 errors=1\n");
    EXPECT_EQ(small.Err, "Error: Hex File Error : Line 3 : Address Beyond Memory Image\n"
                         "Error: Errors Found When Loading Hex File: high.HEX\r\r"
                         "     Lines With Errors: 1\n");

    const std::string out = folder.PathOf("image.bin");
    TProcessResult wide = RunOstrelTool({"load", hex, "--cells", "131073", "--out", out});
    EXPECT_EQ(wide.ExitCode, 0);
    EXPECT_EQ(wide.Out, "loader=hex ok=true size=131073 errors=0\n");
    EXPECT_EQ(wide.Err, "");
    const std::string image = TScratchFolder::Read(out);
    ASSERT_EQ(image.size(), 131073u);
    EXPECT_EQ(image[0x10], '\x5A');
    EXPECT_EQ(image[0x20000], '\xA5');
}

TEST(LoadCommandTest, MissingFilesAndBadArguments) {
    TScratchFolder folder;
    TProcessResult hex = RunOstrelTool({"load", folder.PathOf("absent.hex")});
    EXPECT_EQ(hex.ExitCode, 1);
    EXPECT_EQ(hex.Out, "loader=hex ok=false size=0 errors=0\n");
    EXPECT_EQ(hex.Err, "Error: File " + folder.PathOf("absent.hex") +
                           " Not Found\nError: Errors Found When Loading Hex File: absent.hex\r\r"
                           "     Lines With Errors: 0\n");

    TProcessResult other = RunOstrelTool({"load", folder.PathOf("absent.elf")});
    EXPECT_EQ(other.ExitCode, 2);
    EXPECT_EQ(other.Out, "");
    EXPECT_EQ(other.Err, "Error: Cannot open file \"" + folder.PathOf("absent.elf") +
                             "\". No such file or directory\n");

    EXPECT_EQ(RunOstrelTool({"load"}).ExitCode, 2);
    EXPECT_EQ(RunOstrelTool({"load", "a.bin", "--cells", "many"}).ExitCode, 2);
}

} // namespace
} // namespace ostrel
