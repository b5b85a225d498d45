// The bench file: what a well-formed bench gives, the defaults, and a
// readable message naming the place of every kind of fault.
#include "platform/fpga/bench_error.h"
#include "platform/fpga/bench_file.h"

#include <gtest/gtest.h>

namespace ostrel::bench {
namespace {

TEST(BenchFileTest, FixtureGivesBoardsChainsDevicesAndTypes) {
    TBenchDescription bench = ReadBenchFile(std::string(OSTREL_FIXTURES) + "/fpga/bench.json");

    ASSERT_EQ(bench.DeviceTypes.size(), 3u);
    EXPECT_EQ(bench.DeviceTypes[0].Name, "XC3S1500");
    EXPECT_EQ(bench.DeviceTypes[0].Code, 101);
    EXPECT_EQ(bench.DeviceTypes[0].Designators, (std::vector<std::string>{"FPGA_Q", "FPGA_X"}));
    EXPECT_TRUE(bench.DeviceTypes[2].Designators.empty());

    ASSERT_EQ(bench.Boards.size(), 2u);
    const TBoardDescription& main = bench.Boards[0];
    EXPECT_EQ(main.PortId, "USB0");
    ASSERT_TRUE(main.Controller);
    EXPECT_EQ(main.Controller->Designator, "NB3000");
    // Without "firmwareDevice" the first soft-chain device is programmed.
    EXPECT_EQ(main.FirmwareDevice, "cpu-main");

    const TEntryDescription& fpga = main.Chain(TChainKind::Board).at(0);
    EXPECT_EQ(fpga.Name, "FPGA_Q");
    ASSERT_TRUE(fpga.Device);
    EXPECT_EQ(fpga.Device->Id, "FPGA_Q");
    EXPECT_EQ(fpga.Device->Type, "XC3S1500");
    ASSERT_EQ(fpga.Device->Parameters.size(), 2u);
    EXPECT_EQ(fpga.Device->Parameters[0].first, "QuendleConfiguration");
    EXPECT_EQ(fpga.Device->Parameters[1], (std::pair<std::string, std::string>{"Revision", "B"}));
    EXPECT_EQ(fpga.Device->TestResults, (std::map<int32_t, int32_t>{{7, 1}, {8, 2}}));
    EXPECT_TRUE(fpga.Device->SelfTestStarts);
    EXPECT_EQ(fpga.Device->ProgrammingFailures, 0);

    const auto& hard = main.Chain(TChainKind::Hard);
    ASSERT_EQ(hard.size(), 2u);
    EXPECT_EQ(hard[0].Device->ProgrammingFailures, 2);
    EXPECT_EQ(hard[1].Name, "EMPTY SLOT");
    EXPECT_FALSE(hard[1].Device);

    const TEntryDescription& cpu = main.Chain(TChainKind::Soft).at(0);
    EXPECT_EQ(cpu.Name, "Processor");
    EXPECT_EQ(cpu.Device->Id, "cpu-main");
    EXPECT_EQ(cpu.Device->Designator, "CPU");

    const TBoardDescription& second = bench.Boards[1];
    EXPECT_FALSE(second.Controller);
    EXPECT_EQ(second.FirmwareDevice, "FPGA_X");
    EXPECT_EQ(second.Chain(TChainKind::Board).at(0).Device->ProgrammingFailures, kAlwaysFails);
    EXPECT_FALSE(second.Chain(TChainKind::Board).at(0).Device->SelfTestStarts);
    EXPECT_TRUE(second.Chain(TChainKind::Hard).empty());
}

TEST(BenchFileTest, ProgrammingBehaviourDecidesEachAttempt) {
    struct Case {
        int32_t Failures;
        std::vector<bool> Attempts; // from the first
    };
    const Case cases[] = {
        {0, {true, true}},
        {2, {false, false, true, true}},
        {kAlwaysFails, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Failures);
        TDeviceDescription device;
        device.ProgrammingFailures = c.Failures;
        for (size_t i = 0; i < c.Attempts.size(); ++i) {
            EXPECT_EQ(device.Programs(static_cast<int64_t>(i + 1)), c.Attempts[i]) << i + 1;
        }
    }
}

TEST(BenchFileTest, FaultsAreNamedWithTheirPlace) {
    struct Case {
        const char* Text;
        const char* Message;
    };
    const Case cases[] = {
        {"{\"boards\": [}", "not JSON: parse error at line 1, column 13"},
        {"[]", "/: expected an object"},
        {R"({"board": []})", "/board: unknown key"},
        {R"({"boards": [{}]})", "/boards/0/portId: missing"},
        {R"({"boards": [{"portId": ""}]})", "/boards/0/portId: must not be empty"},
        {R"({"boards": [{"portId": "A", "hardChain": {}}]})",
         "/boards/0/hardChain: expected an array"},
        {R"({"boards": [{"portId": "A", "softChain": [{"type": "X"}]}]})",
         "/boards/0/softChain/0/designator: missing"},
        {R"({"boards": [{"portId": "A", "softChain": [{}]}]})",
         "/boards/0/softChain/0/name: missing"},
        {R"({"boards": [{"portId": "A", "boardChain": [{"designator": "U1", "programingFailures": 1}]}]})",
         "/boards/0/boardChain/0/programingFailures: unknown key"},
        {R"({"boards": [{"portId": "A", "boardChain": [{"designator": "U1", "programmingFailures": -1}]}]})",
         "/boards/0/boardChain/0/programmingFailures: expected a count of at least 0 or "
         "\"always\""},
        {R"({"boards": [{"portId": "A", "boardChain": [{"designator": "U1", "selfTestStarts": 1}]}]})",
         "/boards/0/boardChain/0/selfTestStarts: expected true or false"},
        {R"({"boards": [{"portId": "A", "boardChain": [{"designator": "U1", "testResults": {"seven": 1}}]}]})",
         "/boards/0/boardChain/0/testResults/seven: a test identifier must be a decimal integer"},
        {R"({"boards": [{"portId": "A", "boardChain": [{"designator": "U1", "testResults": {"7": 4294967296}}]}]})",
         "/boards/0/boardChain/0/testResults/7: expected a 32-bit integer"},
        {R"({"boards": [{"portId": "A", "boardChain": [{"designator": "U1", "parameters": {"P": 1}}]}]})",
         "/boards/0/boardChain/0/parameters/P: expected a text"},
        {R"({"boards": [{"portId": "A", "controller": {"designator": "U1"}, "softChain": [{"designator": "U1"}]}]})",
         "/boards/0/softChain/0: device id \"U1\" is used twice on this board"},
        {R"({"boards": [{"portId": "A", "controller": {"designator": "C", "name": "N"}}]})",
         "/boards/0/controller/name: unknown key"},
        {R"({"boards": [{"portId": "A", "firmwareDevice": "CPU"}]})",
         "/boards/0/firmwareDevice: no device of this board has the id \"CPU\""},
        {R"({"boards": [{"portId": "usb0"}, {"portId": "USB0"}]})",
         "/boards/1/portId: port ID \"USB0\" is used by another board"},
        {R"({"boards": [{"portId": "A", "boardChain": [{"designator": "U1", "type": "XC9"}]}]})",
         "/boards/0/boardChain/0/type: device type \"XC9\" is not listed"},
        {R"({"deviceTypes": [{"name": "XC3", "code": 1}, {"name": "XC4", "code": 2, "designators": ["xc3"]}]})",
         "/deviceTypes/1/designators/0: \"xc3\" already names a device type"},
        {R"({"deviceTypes": [{"name": "XC3"}]})", "/deviceTypes/0/code: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            ParseBench(c.Text);
            ADD_FAILURE() << "accepted";
        } catch (const EBenchError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.Message, 0), 0u) << e.what();
        }
    }
}

TEST(BenchFileTest, FileFaultsBeginWithTheFileName) {
    std::string missing = std::string(OSTREL_FIXTURES) + "/fpga/no-such-bench.json";
    std::string broken = std::string(OSTREL_FIXTURES) + "/fpga/broken.json";
    const std::pair<std::string, std::string> cases[] = {
        {missing, missing + ": cannot open the bench file"},
        {broken, broken + ": not JSON: parse error at line 1, column 31"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        try {
            ReadBenchFile(file);
            ADD_FAILURE() << "accepted";
        } catch (const EBenchError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
}

} // namespace
} // namespace ostrel::bench
