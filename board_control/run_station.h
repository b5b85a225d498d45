// IRunStation: what a production run and the recording of a test result need
// from the station they run on: the board in front of the operator, a place
// for progress texts, the 1-Wire adapter's board scan and the programme
// display. The station form gives its own; the command line gives one over
// grids in memory.
#pragma once

#include "common/com/com_ptr.h"
#include "common/com/wide_string.h"
#include "records/epm_records.h"

#include <string>

namespace ostrel {

class IRunStation {
public:
    virtual ~IRunStation() = default;
    // The board the results are recorded for; null when none is focused.
    virtual ComPtr<IEPM_Board> FocusedBoard() = 0;
    // Focuses the board of that unique identifier among the scanned boards;
    // none when it is not among them.
    virtual void FocusBoard(const WideString& uniqueId) = 0;
    // Shows a progress text at once.
    virtual void ShowStatus(const std::string& text) = 0;
    // Clears the scanned boards and scans the 1-Wire adapter's chain anew.
    virtual void RescanOneWire() = 0;
    // Builds the kind's test programme with the board's results.
    virtual void BuildProgramme(IEPM_BoardKind* kind, IEPM_Board* board) = 0;
    // Sets the station's controls from its state.
    virtual void RefreshControls() = 0;
};

} // namespace ostrel
