// TProductionTestsFrame: the test programme of a board kind: stages, their
// test elements and the results recorded for the current board, sorted by
// the text of the "Stage" column. The controller fills the grid; the frame
// maps rows back to the controller's records, draws stage, element and
// result rows and run marks, moves the focus through the elements during a
// run, and tells its view at once whenever the focused or selected rows
// change.
#pragma once

#include "board_control/programme_cursor.h"
#include "common/com/com_ptr.h"
#include "common/com/wide_string.h"
#include "records/epm_records.h"
#include "station/grid_columns.h"

#include <QWidget>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace ostrel {

class IProductionTestView;
class ITreeGridRow;
class TBandedTreeGrid;
class TOstrel;

class TProductionTestsFrame : public QWidget {
    Q_OBJECT
public:
    // Column numbers, as the controller fills them.
    enum Column {
        kIndex,
        kDescription,
        kTestFunction,
        kTestResultNo,
        kTester,
        kTestRunDate,
        kTestResult,
        kGuid,
        kObjectType,
    };

    // Neither the view nor the controller is owned; both outlive the frame.
    TProductionTestsFrame(IProductionTestView& view, TOstrel& controller,
                          QWidget* parent = nullptr);
    ~TProductionTestsFrame() override;

    // The grid, named "MainGrid".
    TBandedTreeGrid* MainGrid() const { return grid_; }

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
    // The GUIDs of those four; empty when there is none.
    WideString FocusedTestResultGUID();
    WideString FocusedTestElementGUID();
    WideString FocusedTestStageGUID();
    WideString FocusedTestGUID();

    // Removes all rows.
    void Clear();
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
    // The focus of the grid as the controller's records.
    TProgrammeCursor Cursor();

private:
    enum class TRowKind { Unknown, Stage, Element, TestedElement, Result };

    void OnDetailsChange();
    void DrawCell(const ITreeGridRow& row, int column, bool highlighted, TCellLook& look);
    // The kind of record the row's GUID cell names: a board result, a
    // stage, or an element with or without a test; kept until the grid is
    // next cleared.
    TRowKind RowKind(const ITreeGridRow& row);
    TRowKind FindRowKind(const std::string& guid, bool resultRow);
    bool IsBoardResult(const std::string& guid);
    // Whether the column is shown at or right of "Test ID".
    bool AtOrRightOfTestId(int column) const;

    IProductionTestView& view_;
    TOstrel& controller_;
    TBandedTreeGrid* grid_;
    std::unordered_map<std::string, TRowKind> rowKinds_;
    // The GUIDs of the controller's board results, gathered when a drawn
    // row first needs them after the grid was cleared.
    std::optional<std::unordered_set<std::string>> resultGuids_;
};

} // namespace ostrel
