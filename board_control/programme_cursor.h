// TProgrammeCursor: the focus of a board's test programme grid, as the
// controller fills it (stage rows, their element rows and the element's
// result rows). It maps the focused row back to the controller's records,
// moves the focus from element to element and writes a run's marks into the
// focused row. The station's tests frame and the automatic run share it.
#pragma once

#include "common/com/com_ptr.h"
#include "common/com/wide_string.h"
#include "common/tree_grid.h"
#include "records/epm_records.h"

#include <string>

namespace ostrel {

class TOstrel;

// The marks a run writes into the focused row's result cell.
inline constexpr const char* kMarkPending = "Pending";
inline constexpr const char* kMarkRunning = "Running";
inline constexpr const char* kMarkPassed = "Passed";
inline constexpr const char* kMarkFailed = "Failed";

class TProgrammeCursor {
public:
    // Neither is owned; both outlive the cursor.
    TProgrammeCursor(ITreeGrid& grid, TOstrel& controller) : grid_(grid), controller_(controller) {}

    // The controller's board result of a focused result row.
    ComPtr<IEPM_TestResult> FocusedTestResult();
    // The element of a focused element row, or of a focused result row's
    // parent row.
    ComPtr<IEPM_TestElement> FocusedTestElement();
    // The stage of a focused stage row, otherwise the focused element's.
    ComPtr<IEPM_TestStage> FocusedTestStage();
    // The focused result's test, otherwise the focused element's, otherwise
    // the test whose GUID the focused row holds.
    ComPtr<IEPM_Test> FocusedTest();

    // Focuses the first element row: a top row that is one, or the first
    // among the children of the first top row that has one. Nothing changes
    // when there is none.
    void FocusFirstElement();
    // While a test is focused, moves the focus to the next row under the
    // same parent, or after the last one to the first child of the next top
    // row; a result row moves on from its element. A top row and the last
    // element of the last stage stay focused.
    void NextElement();
    // Writes a run mark (kMarkPending ...) into the focused row's result
    // cell; nothing without a focused row.
    void MarkFocusedRow(const std::string& mark);

private:
    ITreeGrid& grid_;
    TOstrel& controller_;
};

} // namespace ostrel
