// TProductionRun: records test results for the board in front of the
// operator and carries out the automatic elements of its test programme one
// after the other, in the programme grid's focus order. The grid's focused
// row is the run's cursor: it moves on when a result is recorded, so the
// result of a 1-Wire programming element is recorded together with the
// registration element after it, once the board is known to the server.
// Manual tests are neither marked nor run; when the cursor rests on a
// manual test's row as the run reaches that element, it passes over the row.
// The station (form or command line) supplies the board and the displays.
#pragma once

#include "board_control/programme_cursor.h"
#include "board_control/run_station.h"
#include "common/tree_grid.h"
#include "production/ostrel.h"

#include <functional>
#include <string>

namespace ostrel {

// What one automatic element came to, told as the run leaves it.
struct TRunElementReport {
    std::string StageIndex;
    std::string ElementIndex;
    // The kind's name without its "eTestElement_" prefix.
    std::string Kind;
    std::string Description;
    // The mark its row shows: kMarkPassed or kMarkFailed once the server took
    // its result, otherwise kMarkRunning.
    std::string Mark;
};

struct TRunSummary {
    int Automatic = 0;
    int Passed = 0;
    // 1 when an element stopped the run, else 0.
    int Failed = 0;
    bool Stopped = false;
};

class TProductionRun {
public:
    // None is owned; all outlive the run.
    TProductionRun(TOstrel& controller, ITreeGrid& tests, IRunStation& station)
        : controller_(controller), cursor_(tests, controller), station_(station) {}

    // Told of every automatic element the run has done with.
    std::function<void(const TRunElementReport&)> OnElementDone;

    // Records the result ("Pass" or "Fail") of the test for the focused
    // board. Once the server took it, either the board's results are loaded
    // again and its programme rebuilt (confirm), or the focused row is marked
    // "Passed" or "Failed"; then the cursor moves to the next element. A
    // refused result is told, marks nothing and leaves the cursor. The
    // controls are refreshed in any case. True when the server took it.
    bool RecordResult(const WideString& result, IEPM_Test* test, bool confirm);
    // Marks every automatic element "Pending", then runs them until the
    // last one or the first that fails; the results are confirmed with the
    // server in every case, also when a step throws.
    TRunSummary Run();

private:
    void MarkPending(const TRecords<IEPM_TestElement>& elements);
    // False when the element stopped the run. A step that throws is told
    // and stops the run.
    bool RunGuarded(IEPM_TestElement* element);
    bool RunElement(IEPM_TestElement* element);
    // Moves the cursor off the manual test's row when it rests there.
    void PassOverManualTest(IEPM_TestElement* element);
    // The 1-Wire rescan; the board in front of the operator keeps the focus.
    void RescanOneWire();
    // Records a run's result without confirmation; the mark it left.
    std::string RecordRunResult(const char* result, IEPM_Test* test);
    void Report(IEPM_TestElement* element, const std::string& mark);
    void ReportProgrammedChip(const std::string& mark);
    void ConfirmResults();
    // Loads the board's results again and builds its kind's programme.
    void RebuildProgramme(IEPM_Board* board);
    TRecords<IEPM_TestElement> KindElements();

    TOstrel& controller_;
    TProgrammeCursor cursor_;
    IRunStation& station_;
    TRunSummary summary_;
    // The 1-Wire programming element and test whose result waits for the
    // registration element.
    ComPtr<IEPM_TestElement> programmedChip_;
    ComPtr<IEPM_Test> programmedChipTest_;
};

} // namespace ostrel
