// TGridView: the tree view under a banded grid. Read-only, whole-row
// selection, several sort keys at once (click a header to sort by it, click
// it again to reverse, shift-click to add it as a further key), incremental
// search, copying the selected rows to the clipboard, and cells drawn by the
// grid's drawing rule.
#pragma once

#include "station/grid_columns.h"

#include <QTreeWidget>
#include <vector>

namespace ostrel {

class TTreeGridRow;

class TGridView : public QTreeWidget {
    Q_OBJECT
public:
    TGridView(const std::vector<TGridColumn>& columns, QWidget* parent = nullptr);

    const std::vector<TGridSortKey>& SortKeys() const { return sortKeys_; }
    void SetSortKeys(std::vector<TGridSortKey> keys);

    // Sorting is deferred while updates are held and done once at the end.
    void HoldSorting(bool hold);
    // Marks the rows as needing a sort; the sort runs at the next read of
    // the row order or when the event loop next runs.
    void SortLater();
    // Sorts now if rows changed since the last sort.
    void EnsureSorted();

    // The selected rows' visible cells in the order shown, tab-separated,
    // one line per row.
    QString SelectionText() const;

    // The text typed so far by an incremental search; empty when none runs.
    const QString& SearchText() const { return searchText_; }
    // The column the incremental search compares: the focused column, or
    // the first sort key's column while no row is focused.
    int SearchColumn() const;

    void SetCellLook(TCellLookRule rule);
    // The look of a cell as the drawing rule gives it for the row's present
    // focus and selection.
    TCellLook CellLook(const TTreeGridRow& row, int column) const;
    // The column's font with the given weight.
    QFont CellFont(int column, bool bold) const;

signals:
    // A mouse click on the grid's rows or the space below them.
    void Clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void OnHeaderClicked(int column);
    void ShowSortIndicator();
    // Takes a typed key into the incremental search; false for keys that
    // are not part of one.
    bool Search(const QKeyEvent& event);
    // The first row from the focused one on, in the order shown and wrapping
    // round, whose search column starts with text; null when none does.
    QTreeWidgetItem* FindRowStartingWith(const QString& text) const;

    const std::vector<TGridColumn>& columns_;
    std::vector<TGridSortKey> sortKeys_;
    bool sortPending_ = false;
    bool sortQueued_ = false;
    bool sortingHeld_ = false;
    TCellLookRule cellLook_;
    QString searchText_;
    bool searchMovesFocus_ = false;
};

} // namespace ostrel
