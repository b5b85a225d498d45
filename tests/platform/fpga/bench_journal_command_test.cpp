// ostrel-tool bench journal, run as a person at the bench runs it.
#include "platform/fpga/journal.h"
#include "tests/platform/fpga/bench_test_support.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace ostrel::testing {
namespace {

struct TRun {
    int Status = -1;
    std::string Output;
};

TRun RunTool(const std::string& arguments) {
    std::string command =
        std::string(OSTREL_BINARY_DIR) + "/bin/ostrel-tool " + arguments + " 2>&1";
    TRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return run;
    }
    std::array<char, 4096> buffer;
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) {
        run.Output.append(buffer.data(), n);
    }
    int status = pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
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

    TRun text = RunTool("bench journal --state '" + state + "'");
    EXPECT_EQ(text.Status, 0);
    EXPECT_EQ(text.Output, records[0]["time"].get<std::string>() + " USB0 soft CPU: reset\n" +
                               records[1]["time"].get<std::string>() +
                               " USB0 board FPGA_Q: test 7 result 1\n");

    // The state folder of the setting when none is given.
    TRun json = RunTool("bench journal --json");
    EXPECT_EQ(json.Status, 0);
    EXPECT_EQ(json.Output, records[0].dump() + "\n" + records[1].dump() + "\n");

    std::ofstream(journal.File(), std::ios::app) << "not json\n";
    TRun broken = RunTool("bench journal");
    EXPECT_EQ(broken.Status, 1);
    EXPECT_EQ(broken.Output,
              "ostrel-tool bench: " + journal.File().string() + " line 3: not a JSON object\n");
}

TEST(BenchJournalCommandTest, UsageAndAnEmptyStateFolder) {
    TTemporaryBench bench;
    struct Case {
        const char* Arguments;
        int Status;
        const char* OutputStart;
    };
    const Case cases[] = {
        {"bench --help", 0, "usage: ostrel-tool bench journal"},
        {"bench journal --help", 0, "usage: ostrel-tool bench journal"},
        {"bench", 2, "usage: ostrel-tool bench journal"},
        {"bench erase", 2, "usage: ostrel-tool bench journal"},
        {"bench journal --state", 2, "usage: ostrel-tool bench journal"},
        {"bench journal --verbose", 2, "usage: ostrel-tool bench journal"},
        {"bench journal", 0, "ostrel-tool bench: no journal in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments);
        TRun run = RunTool(c.Arguments);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Output.rfind(c.OutputStart, 0), 0u) << run.Output;
    }
    EXPECT_NE(RunTool("--help").Output.find("  bench\t"), std::string::npos);
}

} // namespace
} // namespace ostrel::testing
