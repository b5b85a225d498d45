// TProductionBoardsFrame: the scanned boards with their identity data and,
// where the server knows them, their registered data. One row per board; the
// root is not shown. The controller fills the grid; the frame maps rows back
// to the controller's scanned boards, draws unregistered boards' registered
// data in red, and tells its view 300 ms after the focused board last
// changed, so that moving quickly through the rows rebuilds the test
// programme once.
#pragma once

#include "common/com/com_ptr.h"
#include "common/com/wide_string.h"
#include "records/epm_records.h"
#include "station/clock_timer.h"
#include "station/grid_columns.h"

#include <QWidget>

namespace ostrel {

class IProductionTestView;
class ITreeGridRow;
class TBandedTreeGrid;
class TOstrel;

class TProductionBoardsFrame : public QWidget {
    Q_OBJECT
public:
    // Column numbers, as the controller fills them.
    enum Column {
        kUniqueIdScan,
        kClassIdScan,
        kBatchIdScan,
        kVendorIdScan,
        kDescription,
        kModifiedBySF,
        kModifiedDateSF,
        kClassIdSF,
        kBatchIdSF,
        kVendorIdSF,
        kPageScan,
        kGuid,
    };

    static constexpr std::chrono::milliseconds kUpdateTestGridInterval{300};

    // Neither the view nor the controller is owned; both outlive the frame.
    TProductionBoardsFrame(IProductionTestView& view, TOstrel& controller,
                           QWidget* parent = nullptr);
    ~TProductionBoardsFrame() override;

    // The grid, named "MainGrid".
    TBandedTreeGrid* MainGrid() const { return grid_; }

    // The scanned board a row stands for: the first whose GUID equals the
    // row's GUID cell (letter case aside). Unregistered boards all have an
    // empty GUID, so a row with an empty GUID cell finds its board by its
    // Unique-ID cell instead. None for no row or no match.
    ComPtr<IEPM_Board> RowBoard(const ITreeGridRow* row);
    // The board of the focused row; none when no row is focused.
    ComPtr<IEPM_Board> FocusedBoard();
    // The focused row's GUID cell; empty when no row is focused.
    WideString FocusedBoardGUID() const;
    // The focused board's kind and assembly batch, by their GUIDs.
    ComPtr<IEPM_BoardKind> FocusedBoardKind();
    ComPtr<IEPM_AssemblyBatch> FocusedAssemblyBatch();

    // Removes all rows.
    void Clear();

    // Disabled at first; runs while a focus change waits to be told.
    const TClockTimer& Timer_UpdateTestGrid() const { return updateTestGrid_; }

private:
    void OnFocusChange();
    void OnUpdateTestGrid();
    void DrawCell(const ITreeGridRow& row, int column, bool highlighted, TCellLook& look);

    IProductionTestView& view_;
    TOstrel& controller_;
    TBandedTreeGrid* grid_;
    TClockTimer updateTestGrid_;
};

} // namespace ostrel
