// ostrel-tool bench journal, run as a person at the bench runs it.
#include "platform/fpga/journal.h"
#include "tests/platform/fpga/bench_test_support.h"
#include "tests/support/program.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ostrel::testing {
namespace {

// What the tool printed; each run here writes to one stream only.
std::string Printed(const TProcessResult& run) {
    return run.Out + run.Err;
}

TEST(BenchJournalCommandTest, PrintsTheJournalOfTheStateFolder) {
    TTemporaryBench bench;
    bench::TJournal journal(bench.StateFolder());
    journal.Append({{"event", "reset"},
                    {"board", "USB0"},
                    {"place", "soft"},
                    {"device", "cpu-main"},
                    {"designator", "CPU"}});
    journal.Append({{"event", "read-test-result"},
                    {"board", "USB0"},
                    {"place", "board"},
                    {"device", "FPGA_Q"},
                    {"designator", "FPGA_Q"},
                    {"test", 7},
                    {"result", 1}});
    std::vector<nlohmann::json> records = journal.ReadAll();
    std::string state = bench.StateFolder().string();

    TProcessResult text = RunOstrelTool({"bench", "journal", "--state", state});
    EXPECT_EQ(text.ExitCode, 0);
    EXPECT_EQ(Printed(text), records[0]["time"].get<std::string>() + " USB0 soft CPU: reset\n" +
                                 records[1]["time"].get<std::string>() +
                                 " USB0 board FPGA_Q: test 7 result 1\n");

    // The state folder of the setting when none is given.
    TProcessResult json = RunOstrelTool({"bench", "journal", "--json"});
    EXPECT_EQ(json.ExitCode, 0);
    EXPECT_EQ(Printed(json), records[0].dump() + "\n" + records[1].dump() + "\n");

    std::ofstream(journal.File(), std::ios::app) << "not json\n";
    TProcessResult broken = RunOstrelTool({"bench", "journal"});
    EXPECT_EQ(broken.ExitCode, 1);
    EXPECT_EQ(Printed(broken),
              "ostrel-tool bench: " + journal.File().string() + " line 3: not a JSON object\n");
}

TEST(BenchJournalCommandTest, UsageAndAnEmptyStateFolder) {
    TTemporaryBench bench;
    struct Case {
        std::vector<std::string> Arguments;
        int Status;
        const char* OutputStart;
    };
    const Case cases[] = {
        {{"bench", "--help"}, 0, "usage: ostrel-tool bench journal"},
        {{"bench", "journal", "--help"}, 0, "usage: ostrel-tool bench journal"},
        {{"bench"}, 2, "usage: ostrel-tool bench journal"},
        {{"bench", "erase"}, 2, "usage: ostrel-tool bench journal"},
        {{"bench", "journal", "--state"}, 2, "usage: ostrel-tool bench journal"},
        {{"bench", "journal", "--verbose"}, 2, "usage: ostrel-tool bench journal"},
        {{"bench", "journal"}, 0, "ostrel-tool bench: no journal in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Arguments));
        TProcessResult run = RunOstrelTool(c.Arguments);
        EXPECT_EQ(run.ExitCode, c.Status);
        EXPECT_EQ(Printed(run).rfind(c.OutputStart, 0), 0u) << Printed(run);
    }
    EXPECT_NE(RunOstrelTool({"--help"}).Out.find("  bench\t"), std::string::npos);
}

} // namespace
} // namespace ostrel::testing
