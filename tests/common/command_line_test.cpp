// The programs' command-line scaffolding: numbers, option values, and running
// one of several commands with failures reported as exit statuses.
#include "common/command_line.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace ostrel {
namespace {

TEST(CommandLineTest, WholeNumbersWithinTheirRange) {
    struct TCase {
        const char* Text;
        int64_t Minimum;
        int64_t Maximum;
        int Base;
        std::optional<int64_t> Value;
    };
    const TCase cases[] = {
        {"42", 0, 100, 10, 42},
        {"-5", -10, 10, 10, -5},
        {"100", 0, 100, 10, 100},
        {"101", 0, 100, 10, std::nullopt},
        {"-1", 0, 100, 10, std::nullopt},
        {"", 0, 100, 10, std::nullopt},
        {" 1", 0, 100, 10, std::nullopt},
        {"1 ", 0, 100, 10, std::nullopt},
        {"+1", 0, 100, 10, std::nullopt},
        {"1x", 0, 100, 10, std::nullopt},
        {"99999999999999999999", 0, INT64_MAX, 10, std::nullopt},
        {"Ff", 0, 255, 16, 255},
        {"0x10", 0, 255, 16, std::nullopt},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Text);
        EXPECT_EQ(TryParseNumber(test.Text, test.Minimum, test.Maximum, test.Base), test.Value);
        if (test.Value) {
            EXPECT_EQ(ParseNumber(test.Text, "N", test.Minimum, test.Maximum, test.Base),
                      *test.Value);
        } else {
            EXPECT_THROW(ParseNumber(test.Text, "N", test.Minimum, test.Maximum, test.Base),
                         EUsageError);
        }
    }
    try {
        ParseNumber("300", "--serial", 0, 255, 16);
        ADD_FAILURE() << "accepted";
    } catch (const EUsageError& error) {
        EXPECT_STREQ(error.what(), "--serial must be a whole number from 0 to 255 in hexadecimal");
    }
}

TEST(CommandLineTest, AnOptionTakesTheNextArgumentAsItsValue) {
    const TArguments args = {"--db", "portal.db", "--listen"};
    size_t index = 0;
    EXPECT_EQ(TakeValue(args, index), "portal.db");
    EXPECT_EQ(index, 1u);
    index = 2;
    try {
        TakeValue(args, index);
        ADD_FAILURE() << "no value, yet one was taken";
    } catch (const EUsageError& error) {
        EXPECT_STREQ(error.what(), "--listen needs a value");
    }
    EXPECT_TRUE(IsHelp({"-h"}));
    EXPECT_TRUE(IsHelp({"--help", "x"}));
    EXPECT_FALSE(IsHelp({"x", "--help"}));
    EXPECT_FALSE(IsHelp({}));
}

int Succeed(const TArguments& args) {
    return args.size() == 2 && args[0] == "a" && args[1] == "b" ? 7 : 8;
}
int Misuse(const TArguments&) {
    throw EUsageError("no such page");
}
int Fail(const TArguments&) {
    throw std::runtime_error("the file is gone");
}

const TCommand kCommands[] = {
    {"run", &Succeed, "runs", "usage: prog run A B\n"},
    {"misuse", &Misuse, "", "usage: prog misuse\n"},
    {"fail", &Fail, "", nullptr},
};

struct TOutcome {
    int Status;
    std::string Out;
    std::string Error;
};

TOutcome RunProg(const TArguments& args) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int status = RunCommands("prog", "usage: prog COMMAND\n\n", kCommands, args);
    std::string out = ::testing::internal::GetCapturedStdout();
    return {status, out, ::testing::internal::GetCapturedStderr()};
}

TEST(CommandLineTest, CommandsRunAndTheirFailuresBecomeExitStatuses) {
    const std::string listing = "usage: prog COMMAND\n\ncommands:\n  run\truns\n  misuse\n  fail\n";
    struct TCase {
        TArguments Args;
        int Status;
        std::string Out;
        std::string Error;
    };
    const TCase cases[] = {
        {{"run", "a", "b"}, 7, "", ""},
        {{"run", "--help"}, kExitOk, "usage: prog run A B\n", ""},
        {{"misuse"}, kExitUsage, "", "prog misuse: no such page\nusage: prog misuse\n"},
        {{"fail"}, kExitFailure, "", "prog fail: the file is gone\n"},
        {{"fail", "--help"}, kExitFailure, "", "prog fail: the file is gone\n"},
        {{}, kExitUsage, "", listing},
        {{"--help"}, kExitOk, listing, ""},
        {{"walk"}, kExitUsage, "", "prog: unknown command 'walk'\n" + listing},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Args.empty() ? std::string("(none)") : test.Args[0]);
        TOutcome outcome = RunProg(test.Args);
        EXPECT_EQ(outcome.Status, test.Status);
        EXPECT_EQ(outcome.Out, test.Out);
        EXPECT_EQ(outcome.Error, test.Error);
    }
}

} // namespace
} // namespace ostrel
