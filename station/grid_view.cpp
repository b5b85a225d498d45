#include "station/grid_view.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

namespace ostrel {

TGridView::TGridView(QWidget* parent) : QTreeWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformRowHeights(false);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(true);
    connect(header(), &QHeaderView::sectionClicked, this, &TGridView::OnHeaderClicked);
}

void TGridView::SetSortKeys(std::vector<TGridSortKey> keys) {
    sortKeys_ = std::move(keys);
    ShowSortIndicator();
    sortPending_ = true;
    EnsureSorted();
}

void TGridView::HoldSorting(bool hold) {
    sortingHeld_ = hold;
    if (!hold) {
        EnsureSorted();
    }
}

void TGridView::SortLater() {
    sortPending_ = true;
    if (!sortQueued_ && !sortingHeld_) {
        sortQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            sortQueued_ = false;
            EnsureSorted();
        });
    }
}

void TGridView::EnsureSorted() {
    if (!sortPending_ || sortingHeld_) {
        return;
    }
    sortPending_ = false;
    if (!sortKeys_.empty()) {
        // The rows compare by every key with its own order (TTreeGridRow),
        // so the view always sorts "ascending".
        sortItems(0, Qt::AscendingOrder);
        ShowSortIndicator();
    }
}

QString TGridView::SelectionText() const {
    QStringList lines;
    for (QTreeWidgetItem* item : selectedItems()) {
        QStringList cells;
        for (int column = 0; column < columnCount(); ++column) {
            if (!isColumnHidden(column)) {
                cells << item->text(column);
            }
        }
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n');
}

void TGridView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(SelectionText());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TGridView::OnHeaderClicked(int column) {
    std::vector<TGridSortKey> keys = sortKeys_;
    auto found = std::find_if(keys.begin(), keys.end(),
                              [column](const TGridSortKey& key) { return key.Column == column; });
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
        if (found == keys.end()) {
            keys.push_back({column, Qt::AscendingOrder});
        } else {
            found->Order =
                found->Order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        }
    } else {
        Qt::SortOrder order = Qt::AscendingOrder;
        if (!keys.empty() && keys.front().Column == column &&
            keys.front().Order == Qt::AscendingOrder) {
            order = Qt::DescendingOrder;
        }
        keys = {{column, order}};
    }
    SetSortKeys(std::move(keys));
}

void TGridView::ShowSortIndicator() {
    header()->setSortIndicatorShown(!sortKeys_.empty());
    if (!sortKeys_.empty()) {
        header()->setSortIndicator(sortKeys_.front().Column, sortKeys_.front().Order);
    }
}

} // namespace ostrel
