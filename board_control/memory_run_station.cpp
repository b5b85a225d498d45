/*
 * Implements the in-memory station. The focused board is held only as its unique identifier and is
 * looked up again among the controller's scanned boards on each request.
 */
#include "board_control/memory_run_station.h"

#include "board_control/one_wire_chain_scan.h"

namespace ostrel {

ComPtr<IEPM_Board> TMemoryRunStation::FocusedBoard() {
    return uniqueId_.Empty() ? ComPtr<IEPM_Board>()
                             : controller_.FindScannedBoardByUniqueID(uniqueId_);
}

void TMemoryRunStation::FocusBoard(const WideString& uniqueId) {
    // An identifier that is not among the scanned boards clears the focus instead of being kept.
    uniqueId_ = controller_.FindScannedBoardByUniqueID(uniqueId) ? uniqueId : WideString();
}

void TMemoryRunStation::RescanOneWire() {
    boards_.Clear();
    ScanOneWireChain(controller_, adapter_, boards_);
}

void TMemoryRunStation::BuildProgramme(IEPM_BoardKind* kind, IEPM_Board* board) {
    TColor color;
    std::string text;
    TTestCounters counters;
    tests_.Clear();
    controller_.UpdateTestProgram(tests_, board, /*flag=*/true, color, text, counters, kind);
}

} // namespace ostrel
