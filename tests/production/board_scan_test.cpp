// The board scan: the board configuration read over the FPGA workspace's
// board chain, and the boards grid with the server's registered data merged
// in.
#include "common/memory_tree_grid.h"
#include "production/display_date.h"
#include "production/record_access.h"
#include "tests/production/station_fixture.h"

namespace ostrel::testing {
namespace {

class BoardScanTest : public StationTest {
protected:
    // Tree grid filled from the scanned boards and then merged with the registered ones.
    TMemoryTreeGrid grid_;
};

// Pipe-separated Key=Value pairs: QL is the main board and PlugIn0 to PlugIn2 name the suffix of
// each position's keys. Traced through: batch "C" of QB-KX2 reads as hexadecimal 12, giving
// AB-0000012; P0's "15" gives 21, AB-0000021; P2's rt22.07 takes AB-0000002 from its type;
// position Blank is skipped although its keys exist.
constexpr const char* kDemoConfiguration =
    "UniqueId_QL=0900000A1B2C3D01|ClassId_QL=QB-KX2|BatchId_QL=C|VendorId_QL=1|"
    "PlugInCount=3|PlugIn0=P0|PlugIn1=Blank|PlugIn2=P2|"
    "UniqueId_P0=0900000A1B2C3E77|ClassId_P0=DB-IO8|BatchId_P0=15|VendorId_P0=1|"
    "UniqueId_Blank=1234|ClassId_Blank=DB-IO8|"
    "UniqueId_P2=2222|ClassId_P2=rt22.07|BatchId_P2=1|VendorId_P2=1";

TEST_F(BoardScanTest, ChainScanFindsTheMainBoardAndThePlugInsOfNonBlankPositions) {
    UseBench(StationBench(kDemoConfiguration));
    LeaveStaleBoard();
    ASSERT_TRUE(Ostrel().ReadBoardChain());
    // The workspace library is the one the host loaded when asked.
    EXPECT_EQ(host_->LoadedServers, std::vector<std::string>{"Morlix"});
    // Exactly the three chain boards, in configuration order.
    EXPECT_EQ(Scanned(), (std::vector<TScanned>{{"0900000A1B2C3D01", "QB-KX2", "AB-0000012"},
                                                {"0900000A1B2C3E77", "DB-IO8", "AB-0000021"},
                                                {"2222", "rt22.07", "AB-0000002"}}));
    // A cursor was shown during the scan and its depth is back to zero once the scan returns.
    EXPECT_GE(fakes_.Cursor.Shown, 1);
    EXPECT_EQ(fakes_.Cursor.Depth, 0);
    EXPECT_TRUE(Errors().empty());

    // Later uses find the library without asking again.
    ASSERT_TRUE(Ostrel().ReadBoardChain());
    EXPECT_EQ(Scanned().size(), 3u);
    EXPECT_EQ(host_->LoadedServers.size(), 1u);
}

TEST_F(BoardScanTest, ConfigurationTextsDecideWhichBoardsAreScanned) {
    struct Case {
        const char* Configuration;
        std::vector<std::string> UniqueIDs;
    };
    // The xblankx case shows that "blank" anywhere in a position name, in any case, skips it; P is
    // dropped for its empty class identifier, leaving A and C.
    const Case cases[] = {
        // No plug-in count, or one that is not a number: the main board only.
        {"UniqueId_QL=A|ClassId_QL=K|PlugIn0=P|UniqueId_P=B|ClassId_P=K", {"A"}},
        {"UniqueId_QL=A|ClassId_QL=K|PlugInCount=1x|PlugIn0=P|UniqueId_P=B|ClassId_P=K", {"A"}},
        // A plug-in whose class identifier is empty is not added; blank
        // positions in any letter case are skipped.
        {"UniqueId_QL=A|ClassId_QL=K|PlugInCount=3|PlugIn0=P|PlugIn1=xblankx|PlugIn2=R|"
         "UniqueId_P=B|ClassId_P=|UniqueId_R=C|ClassId_R=K|UniqueId_xblankx=D|ClassId_xblankx=K",
         {"A", "C"}},
        // Keys are found without regard to case and values are trimmed.
        {"uniqueid_ql= A |CLASSID_QL=K|pluginCount= 1 |plugin0=P|UniqueId_P=B|ClassId_P=K",
         {"A", "B"}},
        // Without the main board no position is read.
        {"UniqueId_QL=A|PlugInCount=1|PlugIn0=P|UniqueId_P=B|ClassId_P=K", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Configuration);
        UseBench(StationBench(c.Configuration));
        LeaveStaleBoard();
        // Finding fewer boards, even none, still counts as a successful scan.
        EXPECT_TRUE(Ostrel().ReadBoardChain());
        std::vector<std::string> ids;
        for (const TScanned& board : Scanned()) {
            ids.push_back(board.UniqueID);
        }
        EXPECT_EQ(ids, c.UniqueIDs);
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BoardScanTest, BatchTextsAreHexadecimalAndOldModelsTakeTheirBatchFromTheType) {
    struct Case {
        const char* Batch;
        const char* Kind;
        const char* BatchName;
    };
    // Traced: "12" read as hexadecimal is 18, AB-0000018; "0xc" and "0XC" are 12; rt22.07 gives
    // AB-0000002 for batch 1 or 2 and WQ3FLT02-MXA.07 gives AB-0000008; "0", "1G", "" and "0x" are
    // kept as given.
    const Case cases[] = {
        {"1", "rt22.07", "AB-0000002"},  {"1", "WQ3FLT02-MXA.07", "AB-0000008"},
        {"1", "QB-KX2", "AB-0000001"},   {"12", "QB-KX2", "AB-0000018"},
        {"0xc", "QB-KX2", "AB-0000012"}, {"0XC", "QB-KX2", "AB-0000012"},
        {"2", "rt22.07", "AB-0000002"},  {"0", "QB-KX2", "0"},
        {"1G", "QB-KX2", "1G"},          {"", "QB-KX2", ""},
        {"0x", "QB-KX2", "0x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Batch) + " " + c.Kind);
        // Cleared before each case so Scanned() holds just the one board added.
        Ostrel().ScannedBoards.clear();
        Ostrel().AddScannedBoard("A", c.Kind, c.Batch, "1");
        EXPECT_EQ(Scanned(), (std::vector<TScanned>{{"A", c.Kind, c.BatchName}}));
    }
    Ostrel().ScannedBoards.clear();
    // A board without a unique identifier or without a type is not added.
    Ostrel().AddScannedBoard("", "QB-KX2", "1", "1");
    Ostrel().AddScannedBoard("A", "", "1", "1");
    EXPECT_TRUE(Ostrel().ScannedBoards.empty());
}

TEST_F(BoardScanTest, ScanFailures) {
    struct Case {
        const char* Name;
        const char* Bench;
        std::vector<std::string> Errors;
    };
    // A chain without a board-chain device reports "No Quendles Found"; an entry with no device
    // and a missing workspace fail without a message.
    const Case cases[] = {
        {"no board-chain device",
         R"({"boards": [{"portId": "USB0", "softChain": [{"designator": "CPU"}]}]})",
         {"No Quendles Found"}},
        {"an entry without a device",
         R"({"boards": [{"portId": "USB0", "boardChain": [{"name": "EMPTY"}]}]})",
         {}},
        {"no workspace", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared per case so Errors() shows only this case's messages.
        fakes_.Messages.Entries.clear();
        if (c.Bench != nullptr) {
            UseBench(nlohmann::json::parse(c.Bench));
        } else {
            // Removing the variable leaves no workspace to read.
            unsetenv("OSTREL_BENCH");
        }
        LeaveStaleBoard();
        EXPECT_FALSE(Ostrel().ReadBoardChain());
        // A failed scan leaves the list empty.
        EXPECT_TRUE(Ostrel().ScannedBoards.empty());
        EXPECT_EQ(Errors(), c.Errors);
    }
}

TEST_F(BoardScanTest, GridShowsScannedBoardsAndMergesTheRegisteredOnes) {
    UseBench(StationBench(kDemoConfiguration));
    ASSERT_TRUE(Ostrel().ReadBoardChain());
    Ostrel().FillScannedBoardsGrid(grid_);
    // Rows follow the scan order, so row 1 is the P0 plug-in.
    ASSERT_EQ(grid_.RowCount(), 3);
    EXPECT_EQ(grid_.Row(1)->Text(kBoardsUniqueID), "0900000A1B2C3E77");
    EXPECT_EQ(grid_.Row(1)->Text(kBoardsBoardType), "DB-IO8");
    EXPECT_EQ(grid_.Row(1)->Text(kBoardsBatch), "AB-0000021");
    // Before the merge the registration columns are empty.
    EXPECT_EQ(grid_.Row(1)->Text(kBoardsGUID), "");
    EXPECT_EQ(grid_.Row(1)->Text(kBoardsDescription), "");

    // The server's data holds one registered board, which matches the main board in row 0.
    ASSERT_TRUE(Ostrel().LoadRegisteredBoards());
    ASSERT_EQ(Ostrel().RegisteredBoards.size(), 1u);
    ComPtr<IEPM_Board> registered = Ostrel().RegisteredBoards[0];
    Ostrel().MergeRegisteredBoards(grid_);

    ITreeGridRow* row = grid_.Row(0);
    std::string guid = Utf8(registered, &IEPM_Board::GetGUID);
    ASSERT_FALSE(guid.empty());
    EXPECT_EQ(row->Text(kBoardsGUID), guid);
    EXPECT_EQ(row->Text(kBoardsRegisteredBy), Utf8(registered, &IEPM_Board::GetOperatorName));
    EXPECT_FALSE(row->Text(kBoardsRegisteredBy).empty());
    // The registration date column shows the board's last-modified date as DisplayDateTime formats
    // it.
    EXPECT_EQ(row->Text(kBoardsRegistrationDate),
              DisplayDateTime(Field(registered, &IEPM_Board::GetLastModifiedDate)));
    EXPECT_EQ(row->Text(kBoardsRegisteredBoardType), "QB-KX2");
    EXPECT_EQ(row->Text(kBoardsRegisteredBatch), "AB-0000012");
    EXPECT_EQ(row->Text(kBoardsDescription), "Quendle KX2 development board");
    EXPECT_EQ(row->Text(kBoardsRegisteredVendor), "VN-0000001");

    ComPtr<IEPM_Board> scanned = Ostrel().ScannedBoards[0];
    // The merge writes into the scanned board object too, not only into the grid.
    EXPECT_EQ(Utf8(scanned, &IEPM_Board::GetGUID), guid);
    EXPECT_EQ(Text(scanned, &IEPM_Board::GetBoardKindGUID),
              Text(registered, &IEPM_Board::GetBoardKindGUID));
    // Empty fields of the scanned board take the registered values; filled
    // ones keep theirs.
    EXPECT_EQ(Text(scanned, &IEPM_Board::GetBoardBatchGUID),
              Text(registered, &IEPM_Board::GetBoardBatchGUID));
    EXPECT_EQ(Text(scanned, &IEPM_Board::GetBoardInstanceName),
              Text(registered, &IEPM_Board::GetBoardInstanceName));
    // The scanned batch name stays the one computed from the scan.
    EXPECT_EQ(Utf8(scanned, &IEPM_Board::GetBoardBatchName), "AB-0000012");

    // Boards the server does not know keep their rows as they were.
    for (int i : {1, 2}) {
        EXPECT_EQ(grid_.Row(i)->Text(kBoardsGUID), "");
        EXPECT_EQ(grid_.Row(i)->Text(kBoardsRegisteredBy), "");
        EXPECT_EQ(grid_.Row(i)->Text(kBoardsRegisteredBatch), "");
    }
}

} // namespace
} // namespace ostrel::testing
