// ostrel-tool identity: encoding and decoding the record page.
#include "tests/support/program.h"

#include <gtest/gtest.h>
#include <string>

namespace ostrel {
namespace {

using namespace ostrel::testing;

const std::string kTestBoardPage = "54422020202020202020202020202020"
                                   "00000005"
                                   "00000001"
                                   "FFFFFFFFFFFFFFFF";

TEST(IdentityCommandTest, EncodesAndDecodesTheRecord) {
    TProcessResult encode = RunOstrelTool({"identity", "encode", "TB", "5", "1"});
    EXPECT_EQ(encode.ExitCode, 0);
    EXPECT_EQ(encode.Out, kTestBoardPage + "\n");

    TProcessResult decode = RunOstrelTool({"identity", "decode", kTestBoardPage});
    EXPECT_EQ(decode.ExitCode, 0);
    EXPECT_EQ(decode.Out, "class=TB batch=5 vendor=1\n");

    TProcessResult spaced = RunOstrelTool(
        {"identity", "decode",
         "51 55 45 4E 44 4C 45 2D 4D 41 49 4E 2D 52 30 37 00 01 E2 40 00 00 00 2A ff ff ff ff "
         "ff ff ff ff"});
    EXPECT_EQ(spaced.Out, "class=QUENDLE-MAIN-R07 batch=123456 vendor=42\n");
}

TEST(IdentityCommandTest, RefusalsAndBadInput) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        int ExitCode;
    };
    const TCase cases[] = {
        {"batch 0 refused", {"identity", "encode", "TB", "0", "1"}, 1},
        {"17-character class refused", {"identity", "encode", "QUENDLE-MAIN-R07X", "5", "1"}, 1},
        {"batch not a number", {"identity", "encode", "TB", "five", "1"}, 2},
        {"page too short", {"identity", "decode", "5442"}, 2},
        {"not hexadecimal", {"identity", "decode", std::string(64, 'G')}, 2},
        {"unknown action", {"identity", "erase"}, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProcessResult run = RunOstrelTool(c.Args);
        EXPECT_EQ(run.ExitCode, c.ExitCode);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err, "");
    }
}

} // namespace
} // namespace ostrel
