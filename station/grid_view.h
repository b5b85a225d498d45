// TGridView: the tree view under a banded grid. Read-only, whole-row
// selection, several sort keys at once (click a header to sort by it, click
// it again to reverse, shift-click to add it as a further key), copying the
// selected rows to the clipboard.
#pragma once

#include "station/grid_columns.h"

#include <QTreeWidget>
#include <vector>

namespace ostrel {

class TGridView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TGridView(QWidget* parent = nullptr);

    const std::vector<TGridSortKey>& SortKeys() const { return sortKeys_; }
    void SetSortKeys(std::vector<TGridSortKey> keys);

    // Sorting is deferred while updates are held and done once at the end.
    void HoldSorting(bool hold);
    // Marks the rows as needing a sort; the sort runs at the next read of
    // the row order or when the event loop next runs.
    void SortLater();
    // Sorts now if rows changed since the last sort.
    void EnsureSorted();

    // The selected rows' visible cells, tab-separated, one line per row.
    QString SelectionText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnHeaderClicked(int column);
    void ShowSortIndicator();

    std::vector<TGridSortKey> sortKeys_;
    bool sortPending_ = false;
    bool sortQueued_ = false;
    bool sortingHeld_ = false;
};

} // namespace ostrel
