/*
 * Turns a fresh 1-Wire discovery into the controller's scanned boards. Every chip whose kind is 1
 * or 2 becomes a board keyed by its ROM code, and is linked to a board kind and a batch when the
 * controller knows them. The grid is then refilled and merged with the registered boards.
 */
#include "board_control/one_wire_chain_scan.h"

#include "production/production_texts.h"
#include "production/record_access.h"

namespace ostrel {

std::unique_ptr<TOneWireChain> ScanOneWireChain(TOstrel& controller, TOneWireManager& adapter,
                                                ITreeGrid& grid) {
    auto chain = std::make_unique<TOneWireChain>();
    adapter.Discover(*chain);
    // The previous scan's boards are dropped before any chip is read, so a scan without chips
    // leaves the list empty.
    controller.ScannedBoards.clear();
    for (int i = 0; i < chain->Count(); ++i) {
        TOneWireDevice& device = chain->Device(i);
        if (device.Kind != 1 && device.Kind != 2) {
            continue;
        }
        // Overwrites the device's batch field in the returned chain with the number
        // BoardModelBatchNumber gives for its class and stored batch.
        device.BatchId =
            static_cast<int32_t>(BoardModelBatchNumber(device.ClassId, device.BatchId));
        ComPtr<IEPM_Board> board = controller.NewScannedBoard(device.RomId);
        WideString classId = WideString::FromUtf8(device.ClassId);
        CheckStatus(board->SetUniqueID(WideString::FromUtf8(device.RomId)));
        // The chip's class text stands as the kind name until a known kind replaces it.
        CheckStatus(board->SetBoardKindName(classId));
        if (ComPtr<IEPM_BoardKind> kind = controller.FindBoardKindByName(classId)) {
            CheckStatus(board->SetBoardKindGUID(Text(kind, &IEPM_BoardKind::GetGUID)));
            CheckStatus(board->SetBoardKindName(Text(kind, &IEPM_BoardKind::GetBoardKindName)));
        }
        // A zero or negative batch number leaves the board without a batch.
        if (device.BatchId > 0) {
            if (ComPtr<IEPM_AssemblyBatch> batch = controller.FindBatchByNumber(device.BatchId)) {
                CheckStatus(board->SetBoardBatchGUID(Text(batch, &IEPM_AssemblyBatch::GetGUID)));
                CheckStatus(
                    board->SetBoardBatchName(Text(batch, &IEPM_AssemblyBatch::GetInstanceName)));
            }
        }
        controller.ScannedBoards.push_back(board);
    }
    controller.FillScannedBoardsGrid(grid);
    controller.LoadRegisteredBoards();
    controller.MergeRegisteredBoards(grid);
    return chain;
}

} // namespace ostrel
