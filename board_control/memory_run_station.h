// TMemoryRunStation: the station a production run works on without a window:
// the scanned boards and the test programme in grids in memory, the board
// followed by its unique identifier, the 1-Wire adapter on the driver's
// default port. Progress texts and controls have nowhere to show.
#pragma once

#include "board_control/run_station.h"
#include "common/memory_tree_grid.h"
#include "identification/onewire/one_wire_manager.h"
#include "production/ostrel.h"

namespace ostrel {

class TMemoryRunStation : public IRunStation {
public:
    // The controller is not owned and outlives the station.
    explicit TMemoryRunStation(TOstrel& controller) : controller_(controller) {}

    TMemoryTreeGrid& Boards() { return boards_; }
    TMemoryTreeGrid& Tests() { return tests_; }

    ComPtr<IEPM_Board> FocusedBoard() override;
    void FocusBoard(const WideString& uniqueId) override;
    void ShowStatus(const std::string&) override {}
    void RescanOneWire() override;
    // Clears the programme grid and builds the kind's programme into it.
    void BuildProgramme(IEPM_BoardKind* kind, IEPM_Board* board) override;
    void RefreshControls() override {}

private:
    TOstrel& controller_;
    TMemoryTreeGrid boards_;
    TMemoryTreeGrid tests_;
    TOneWireManager adapter_;
    WideString uniqueId_;
};

} // namespace ostrel
