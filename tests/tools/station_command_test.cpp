// ostrel-tool station run as a user runs it: against a real epm-server with
// the demonstration factory, the demonstration bench whose board chain names
// a TB-BIST test board, and a simulated 1-Wire port carrying its identity
// chip. The BIST device reports a pass for its memory and a deliberate
// failure for its clocks.
#include "platform/onewire/port_state.h"
#include "platform/onewire/rom_code.h"
#include "tests/platform/fpga/bench_test_support.h"
#include "tests/platform/onewire/temporary_port.h"
#include "tests/production/demo_portal_suite.h"
#include "tests/support/program.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace ostrel::testing {
namespace {

constexpr uint64_t kBlankSerial = 0x6041;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

class StationCommandTest : public DemoPortalSuite {
protected:
    // The demonstration bench with a TB-BIST board of batch AB-0000031 as
    // the board chain's main board; the port carries its chip and a blank
    // one.
    std::string PlaceBoard(uint64_t serial, const char* clockResult = "2") {
        onewire_sim::TChip chip =
            ChipWithRecord(onewire_sim::kFamilyDs2406, serial, "TB-BIST", 31, 1);
        onewire_sim::TPortState state;
        state.Chips = {chip, onewire_sim::NewChip(onewire_sim::kFamilyDs2406, kBlankSerial)};
        port_.Save(state);
        std::string rom = onewire_sim::RomText(chip.Rom);
        std::ifstream file(OSTREL_DEMO_BENCH);
        nlohmann::json bench = nlohmann::json::parse(file);
        bench["boards"][0]["boardChain"][0]["parameters"]["QuendleConfiguration"] =
            "UniqueId_QL=" + rom + "|ClassId_QL=TB-BIST|BatchId_QL=1F|VendorId_QL=1|PlugInCount=0";
        bench["boards"][1]["boardChain"][0]["testResults"]["2"] = std::stoi(clockResult);
        bench_.WriteBench(bench.dump());
        return rom;
    }
    TProcessResult Run(std::vector<std::string> extra = {}, const std::string& user = "operator") {
        std::vector<std::string> args = {"station",          "run",    "--portal",
                                         server_->Address(), "--user", user};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunOstrelTool(args, server_->Password(user) + "\n");
    }
    std::vector<std::string> PortalResults(const std::string& uniqueId) {
        return Lines(QueryDatabase(
            server_->Database(),
            "SELECT group_concat(line, char(10)) FROM (SELECT t.TestClassName || ': ' || "
            "r.TestResult AS line FROM EPM_TestResult r JOIN EPM_Board b ON b.GUID = r.BoardGUID "
            "JOIN EPM_Test t ON t.GUID = r.TestGUID WHERE b.UniqueID = '" +
                uniqueId + "' ORDER BY 1)"));
    }
    std::vector<nlohmann::json> Journal(const std::string& event) const {
        std::vector<nlohmann::json> records = bench_.Journal();
        std::erase_if(records,
                      [&](const nlohmann::json& record) { return record["event"] != event; });
        return records;
    }

    TTemporaryBench bench_;
    TTemporaryPort port_;
};

TEST_F(StationCommandTest, TheDemonstrationRunStopsAtTheDeliberateFailure) {
    std::string rom = PlaceBoard(0x6031);
    TProcessResult run = Run();
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_EQ(Lines(run.Out), (std::vector<std::string>{
                                  "1\t1\tOneWireProg\tProgram the identity chip\tPassed",
                                  "1\t2\tBoardRegistration\tRegister the board\tPassed",
                                  "2\t1\tTestInitiation\tStart the self test\tPassed",
                                  "2\t2\tRecordTestResults\tMemory result\tPassed",
                                  "2\t3\tRecordTestResults\tClock result\tFailed",
                                  "summary: 4 passed, 1 failed",
                              }));
    EXPECT_EQ(
        PortalResults(rom),
        (std::vector<std::string>{"BIST Clocks: Fail", "BIST Memory: Pass", "Identity Chip: Pass",
                                  "Registration: Pass", "Self Test Start: Pass"}));
    ASSERT_EQ(Journal("initiate-test").size(), 1u);
    EXPECT_EQ(Journal("initiate-test")[0]["designator"], "BIST");
    std::vector<nlohmann::json> read = Journal("read-test-result");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]["test"], 1);
    EXPECT_EQ(read[1]["test"], 2);
}

TEST_F(StationCommandTest, ARunWhoseElementsAllPassEndsWithZero) {
    std::string rom = PlaceBoard(0x6032, /*clockResult=*/"1");
    // The password from a file this time.
    std::filesystem::path file = bench_.Folder() / "password";
    std::ofstream(file) << server_->Password("operator") << "\n";
    TProcessResult run =
        RunOstrelTool({"station", "run", "--portal", server_->Address(), "--user", "operator",
                       "--password-file", file.string(), "--board", rom});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 6u) << run.Out;
    EXPECT_EQ(lines[4], "2\t3\tRecordTestResults\tClock result\tPassed");
    EXPECT_EQ(lines[5], "summary: 5 passed, 0 failed");
    EXPECT_EQ(PortalResults(rom).size(), 5u);
}

TEST_F(StationCommandTest, ARefusedRegistrationRecordsNothing) {
    std::string rom = PlaceBoard(0x6033);
    QueryDatabase(server_->Database(), "CREATE TRIGGER RefuseBoards BEFORE INSERT ON EPM_Board "
                                       "BEGIN SELECT RAISE(ABORT, 'boards are closed'); END");
    TProcessResult run = Run();
    QueryDatabase(server_->Database(), "DROP TRIGGER RefuseBoards");
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_EQ(Lines(run.Out), (std::vector<std::string>{
                                  "1\t1\tOneWireProg\tProgram the identity chip\tRunning",
                                  "1\t2\tBoardRegistration\tRegister the board\tRunning",
                                  "summary: 0 passed, 1 failed",
                              }));
    EXPECT_EQ(PortalResults(rom), std::vector<std::string>{});
    EXPECT_TRUE(Journal("initiate-test").empty());
}

TEST_F(StationCommandTest, AProgrammeWithoutTestElementsOnlyConfirms) {
    std::string rom = PlaceBoard(0x6034);
    const std::string kind = "(SELECT GUID FROM EPM_BoardKind WHERE BoardKindName = 'TB-BIST')";
    QueryDatabase(server_->Database(),
                  "UPDATE EPM_TestStage SET BoardKindGUID = 'gone' WHERE BoardKindGUID = " + kind);
    std::string port = port_.Text();
    TProcessResult run = Run();
    QueryDatabase(server_->Database(), "UPDATE EPM_TestStage SET BoardKindGUID = " + kind +
                                           " WHERE BoardKindGUID = 'gone'");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(Lines(run.Out), std::vector<std::string>{"summary: 0 passed, 0 failed"});
    EXPECT_EQ(PortalResults(rom), std::vector<std::string>{});
    EXPECT_EQ(port_.Text(), port);
    EXPECT_TRUE(bench_.Journal().empty());
}

TEST_F(StationCommandTest, UsageSignInAndMissingBoards) {
    PlaceBoard(0x6035);
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::string Input;
        int ExitCode;
        const char* Told;
    } cases[] = {
        {"no user", {"station", "run", "--portal", server_->Address()}, "x\n", 2, "--user"},
        {"password argument",
         {"station", "run", "--portal", server_->Address(), "--user", "operator", "--password",
          "secret"},
         "",
         2,
         "unknown argument --password"},
        {"wrong password",
         {"station", "run", "--portal", server_->Address(), "--user", "operator"},
         "not the password\n",
         2,
         "sign-in failed"},
        {"unknown board",
         {"station", "run", "--portal", server_->Address(), "--user", "operator", "--board",
          "0000000000000000"},
         server_->Password("operator") + "\n",
         3,
         "no board found with the unique ID 0000000000000000"},
        {"unknown subcommand", {"station", "walk"}, "", 2, "usage: ostrel-tool station run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TProcessResult run = RunOstrelTool(c.Args, c.Input);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
        EXPECT_NE(run.Err.find(c.Told), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
    }
    EXPECT_TRUE(bench_.Journal().empty());

    // No board chain on the bench: no board.
    nlohmann::json bench = nlohmann::json::parse(R"({"deviceTypes": [], "boards": []})");
    bench_.WriteBench(bench.dump());
    TProcessResult run = Run();
    EXPECT_EQ(run.ExitCode, 3) << run.Err;
    EXPECT_NE(run.Err.find("no board found"), std::string::npos) << run.Err;

    TProcessResult help = RunOstrelTool({"station", "run", "--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_NE(help.Out.find("summary: N passed, N failed"), std::string::npos);
}

} // namespace
} // namespace ostrel::testing
