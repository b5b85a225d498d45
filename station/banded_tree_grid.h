// TBandedTreeGrid: a read-only tree-list grid with bands over its column
// headers, per-column backgrounds, hidden columns and a drawing rule for its
// cells. It is the Qt form of the controller's ITreeGrid: rows with cells by
// column number, child rows, expanding, focus, an update bracket and
// clearing.
#pragma once

#include "common/tree_grid.h"
#include "station/grid_columns.h"

#include <QWidget>
#include <vector>

namespace ostrel {

class TBandHeader;
class TGridView;

class TBandedTreeGrid : public QWidget, public ITreeGrid {
    Q_OBJECT
public:
    TBandedTreeGrid(std::vector<TGridBand> bands, std::vector<TGridColumn> columns,
                    QWidget* parent = nullptr);
    ~TBandedTreeGrid() override;

    int BandCount() const { return static_cast<int>(bands_.size()); }
    QString BandCaption(int band) const;
    void SetBandCaption(int band, const QString& caption);

    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const TGridColumn& Column(int column) const;
    // -1 for an unknown name.
    int ColumnIndex(const QString& name) const;
    // Hides or shows a column; a column shown stands inside its band.
    void SetColumnHidden(int column, bool hidden);

    void SetSortKeys(std::vector<TGridSortKey> keys);
    // Draws the expand marks of top rows (false: the root is not shown).
    void SetRootShown(bool shown);
    // The rule the cells are drawn by; without one each cell takes its
    // column's look.
    void SetCellLook(TCellLookRule rule);

    TGridView* View() const { return view_; }
    TBandHeader* Bands() const { return bandHeader_; }

    void BeginUpdate() override;
    // Throws std::logic_error without a matching BeginUpdate.
    void EndUpdate() override;
    // The focus and selection are taken away first (their change signals
    // are sent), then every row is removed and Cleared sent.
    void Clear() override;
    ITreeGridRow* AddRow() override;
    int RowCount() const override;
    ITreeGridRow* Row(int index) const override;
    ITreeGridRow* FocusedRow() const override;
    // Focuses and selects the row, keeping the focused column.
    void FocusRow(ITreeGridRow* row) override;

signals:
    void Cleared();

private:
    std::vector<TGridBand> bands_;
    std::vector<TGridColumn> columns_;
    TGridView* view_;
    TBandHeader* bandHeader_;
    int updateDepth_ = 0;
};

} // namespace ostrel
