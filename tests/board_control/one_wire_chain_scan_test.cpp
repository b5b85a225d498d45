// The board scan over the 1-Wire port on a simulated port, against the
// demonstration factory on a real epm-server.
#include "api/portal/portal_cache_library.h"
#include "board_control/one_wire_chain_scan.h"
#include "common/memory_tree_grid.h"
#include "production/record_access.h"
#include "tests/platform/onewire/temporary_port.h"
#include "tests/production/station_fixture.h"

namespace ostrel::testing {
namespace {

// Scan results go into an in-memory grid rather than a widget, so rows can be read back by index.
class OneWireChainScanTest : public StationTest {
protected:
    TMemoryTreeGrid grid_;
};

TEST_F(OneWireChainScanTest, IdentityChipsBecomeTheScannedBoards) {
    TTemporaryPort port;
    onewire_sim::TPortState state;
    // The chips are a QB-KX2 of batch 12, an rt22.07 of batch 1 and a blank chip. The scan must
    // report all three.
    state.Chips = {ChipWithRecord(0x12, 0x101, "QB-KX2", 12, 1),
                   ChipWithRecord(0x12, 0x102, "rt22.07", 1, 1), onewire_sim::NewChip(0x12, 0x103)};
    port.Save(state);
    TOneWireManager adapter;
    LeaveStaleBoard();
    std::unique_ptr<TOneWireChain> chain = ScanOneWireChain(Ostrel(), adapter, grid_);
    ASSERT_TRUE(chain);
    ASSERT_EQ(chain->Count(), 3);

    ComPtr<IEPM_BoardKind> kind = Ostrel().FindBoardKindByName(W("QB-KX2"));
    ComPtr<IEPM_AssemblyBatch> batch = Ostrel().FindAssemblyBatchByName(W("AB-0000012"));
    ASSERT_TRUE(kind && batch);
    // Every chip of the two kinds is a board, the blank one too.
    std::vector<TScanned> expected;
    for (int i = 0; i < chain->Count(); ++i) {
        const TOneWireDevice& device = chain->Device(i);
        bool known = device.ClassId == "QB-KX2";
        // Only QB-KX2 boards get a batch name. Every other board expects an empty one.
        expected.push_back({device.RomId, device.ClassId, known ? "AB-0000012" : ""});
        if (device.ClassId == "rt22.07") {
            // The old model's batch number is taken from its type, in the
            // caller's chain too; the server has no batch 2.
            EXPECT_EQ(device.BatchId, 2);
        }
    }
    EXPECT_EQ(Scanned(), expected);
    // QB-KX2 boards carry the server's kind and batch GUIDs. All other boards carry empty GUIDs.
    for (auto& board : Ostrel().ScannedBoards) {
        bool known = Utf8(board, &IEPM_Board::GetBoardKindName) == "QB-KX2";
        EXPECT_EQ(Text(board, &IEPM_Board::GetBoardKindGUID),
                  known ? Text(kind, &IEPM_BoardKind::GetGUID) : WideString());
        EXPECT_EQ(Text(board, &IEPM_Board::GetBoardBatchGUID),
                  known ? Text(batch, &IEPM_AssemblyBatch::GetGUID) : WideString());
    }
    // There is one grid row per scanned board, in the same order, each showing the board's
    // UniqueID in the kBoardsUniqueID column.
    ASSERT_EQ(grid_.RowCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < grid_.RowCount(); ++i) {
        EXPECT_EQ(grid_.Row(i)->Text(kBoardsUniqueID), expected[static_cast<size_t>(i)].UniqueID);
    }
}

TEST_F(OneWireChainScanTest, WithoutTheCacheLibraryTheScanIsRefusedNamingTheBoard) {
    TTemporaryPort port;
    onewire_sim::TPortState state;
    state.Chips = {ChipWithRecord(0x12, 0x101, "QB-KX2", 12, 1)};
    port.Save(state);
    TOneWireManager adapter;
    // The controller is built with a cache library it cannot load, so the scan must throw an
    // EStatusError whose text names the missing library.
    TPortalCacheLibrary absent("libportalcache-absent.so");
    ComPtr<TOstrel> offline(new TOstrel(absent, korvid_));
    try {
        ScanOneWireChain(*offline, adapter, grid_);
        // This line is reached only if the scan returned without throwing.
        ADD_FAILURE() << "the scan made boards without records";
    } catch (const EStatusError& error) {
        EXPECT_NE(std::string(error.what()).find("portal cache library is not available"),
                  std::string::npos)
            << error.what();
    }
    // The refused scan must add no boards.
    EXPECT_TRUE(offline->ScannedBoards.empty());
}

} // namespace
} // namespace ostrel::testing
