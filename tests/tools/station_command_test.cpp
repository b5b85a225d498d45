// ostrel-tool station run as a user runs it: against a real epm-server with
// the demonstration factory, the demonstration bench whose board chain names
// a board of the demonstration factory, and a simulated 1-Wire port carrying
// its identity chip and a blank one.
#include "platform/onewire/port_state.h"
#include "platform/onewire/rom_code.h"
#include "tests/platform/fpga/bench_test_support.h"
#include "tests/platform/onewire/temporary_port.h"
#include "tests/production/demo_portal_suite.h"
#include "tests/support/program.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace ostrel::testing {
namespace {

class StationCommandTest : public DemoPortalSuite {
protected:
    // The demonstration bench whose board chain names the board of the
    // identity chip as its main board, of the kind and batch (hexadecimal)
    // given; the port carries that chip and a blank one.
    std::string PlaceBoard(uint64_t serial, const char* kind, int32_t batch) {
        onewire_sim::TChip chip =
            ChipWithRecord(onewire_sim::kFamilyDs2406, serial, kind, batch, 1);
        onewire_sim::TPortState state;
        state.Chips = {chip, onewire_sim::NewChip(onewire_sim::kFamilyDs2406, serial + 0x1000)};
        port_.Save(state);
        std::string rom = onewire_sim::RomText(chip.Rom);
        char batchText[16];
        std::snprintf(batchText, sizeof batchText, "%X", static_cast<unsigned>(batch));
        std::ifstream file(OSTREL_DEMO_BENCH);
        nlohmann::json bench = nlohmann::json::parse(file);
        bench["boards"][0]["boardChain"][0]["parameters"]["QuendleConfiguration"] =
            "UniqueId_QL=" + rom + "|ClassId_QL=" + kind + "|BatchId_QL=" + batchText +
            "|VendorId_QL=1|PlugInCount=0";
        bench_.WriteBench(bench.dump());
        return rom;
    }
    TProcessResult Run(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"station",          "run",    "--portal",
                                         server_->Address(), "--user", "operator"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunOstrelTool(args, server_->Password("operator") + "\n");
    }
    std::vector<std::string> PortalResults(const std::string& uniqueId) {
        return NonEmptyLines(QueryDatabase(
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

TEST_F(StationCommandTest, AQuendleBoardsProgrammeRunsToItsEnd) {
    std::string rom = PlaceBoard(0x6031, "QB-KX2", 12);
    // The password from a file this time, the board named.
    std::filesystem::path file = bench_.Folder() / "password";
    std::ofstream(file) << server_->Password("operator") << "\n";
    TProcessResult run =
        RunOstrelTool({"station", "run", "--portal", server_->Address(), "--user", "operator",
                       "--password-file", file.string(), "--board", rom});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(NonEmptyLines(run.Out), (std::vector<std::string>{
                                          "1\t1\tOneWireProg\tProgram the identity chip\tPassed",
                                          "1\t2\tBoardRegistration\tRegister the board\tPassed",
                                          "2\t1\tDownload\tConfigure the FPGA\tPassed",
                                          "2\t2\tDownload\tLoad the monitor\tPassed",
                                          "2\t3\tDownload\tProgram the CPLD\tPassed",
                                          "summary: 5 passed, 0 failed",
                                      }))
        << run.Err;
    EXPECT_EQ(PortalResults(rom),
              (std::vector<std::string>{"FPGA Configuration: Pass", "FPGA Configuration: Pass",
                                        "FPGA Configuration: Pass", "Identity Chip: Pass",
                                        "Registration: Pass"}));
    // The downloads on the bench.
    std::vector<std::string> programmed;
    for (const nlohmann::json& record : Journal("program")) {
        EXPECT_EQ(record["programmed"], true) << record.dump();
        programmed.push_back(record["designator"].get<std::string>());
    }
    EXPECT_EQ(programmed, (std::vector<std::string>{"KX2", "CPLD"}));
    ASSERT_FALSE(Journal("memory").empty());
    EXPECT_EQ(Journal("memory")[0]["designator"], "MCU");
}

TEST_F(StationCommandTest, TheTestBoardsRunStopsAtItsRegistration) {
    // With the blank chip beside it, the test board's chip is the adapter's
    // own: the blank chip takes the identity, and no board is left on the
    // port to register.
    std::string rom = PlaceBoard(0x6032, "TB-BIST", 31);
    TProcessResult run = Run();
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_EQ(NonEmptyLines(run.Out), (std::vector<std::string>{
                                          "1\t1\tOneWireProg\tProgram the identity chip\tRunning",
                                          "1\t2\tBoardRegistration\tRegister the board\tRunning",
                                          "summary: 0 passed, 1 failed",
                                      }))
        << run.Err;
    EXPECT_EQ(PortalResults(rom), std::vector<std::string>{});
    EXPECT_TRUE(Journal("initiate-test").empty()) << "the run stopped";
}

TEST_F(StationCommandTest, ARefusedRegistrationRecordsNothing) {
    std::string rom = PlaceBoard(0x6033, "QB-KX2", 12);
    QueryDatabase(server_->Database(), "CREATE TRIGGER RefuseBoards BEFORE INSERT ON EPM_Board "
                                       "BEGIN SELECT RAISE(ABORT, 'boards are closed'); END");
    TProcessResult run = Run();
    QueryDatabase(server_->Database(), "DROP TRIGGER RefuseBoards");
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_EQ(NonEmptyLines(run.Out), (std::vector<std::string>{
                                          "1\t1\tOneWireProg\tProgram the identity chip\tRunning",
                                          "1\t2\tBoardRegistration\tRegister the board\tRunning",
                                          "summary: 0 passed, 1 failed",
                                      }));
    EXPECT_EQ(PortalResults(rom), std::vector<std::string>{});
    EXPECT_TRUE(Journal("program").empty());
}

TEST_F(StationCommandTest, AProgrammeWithoutTestElementsOnlyConfirms) {
    std::string rom = PlaceBoard(0x6034, "TB-BIST", 31);
    const std::string kind = "(SELECT GUID FROM EPM_BoardKind WHERE BoardKindName = 'TB-BIST')";
    QueryDatabase(server_->Database(),
                  "UPDATE EPM_TestStage SET BoardKindGUID = 'gone' WHERE BoardKindGUID = " + kind);
    std::string port = port_.Text();
    TProcessResult run = Run();
    QueryDatabase(server_->Database(), "UPDATE EPM_TestStage SET BoardKindGUID = " + kind +
                                           " WHERE BoardKindGUID = 'gone'");
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(NonEmptyLines(run.Out), std::vector<std::string>{"summary: 0 passed, 0 failed"});
    EXPECT_EQ(PortalResults(rom), std::vector<std::string>{});
    EXPECT_EQ(port_.Text(), port);
    EXPECT_TRUE(bench_.Journal().empty());
}

TEST_F(StationCommandTest, UsageSignInAndMissingBoards) {
    PlaceBoard(0x6035, "TB-BIST", 31);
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
