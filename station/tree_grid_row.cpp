/*
 * Rows of a QTreeWidget grid, exposed to the rest of the program through the string-based
 * ITreeGridRow interface. Changing a row's text or adding a child asks the owning TGridView to
 * sort later. Child lookup asks the view to sort first, so a child index follows the view's
 * current sort keys. Colours and fonts are not stored on the item. data() asks the view's CellLook
 * and CellFont for this row and column each time Qt requests one of those roles, and operator<
 * orders rows by the view's SortKeys.
 */
#include "station/tree_grid_row.h"

#include "station/grid_view.h"

#include <QBrush>

namespace ostrel {

TTreeGridRow::TTreeGridRow(TGridView* view) : QTreeWidgetItem(view) {}

TTreeGridRow::TTreeGridRow(TTreeGridRow* parent) : QTreeWidgetItem(parent) {}

std::string TTreeGridRow::Text(int column) const {
    return text(column).toStdString();
}

// New text can move the row under the sort keys, so the view is asked to re-sort later rather than
// at once, leaving repeated edits to share one sort.
void TTreeGridRow::SetText(int column, const std::string& text) {
    setText(column, QString::fromStdString(text));
    if (TGridView* view = View()) {
        view->SortLater();
    }
}

ITreeGridRow* TTreeGridRow::AddChild() {
    auto* child = new TTreeGridRow(this);
    if (TGridView* view = View()) {
        view->SortLater();
    }
    return child;
}

// Sorting first means index i is the i-th child in the current sort order. An index below 0 or at
// or past childCount() gives null rather than failing.
ITreeGridRow* TTreeGridRow::Child(int index) const {
    if (TGridView* view = View()) {
        view->EnsureSorted();
    }
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    return static_cast<TTreeGridRow*>(child(index));
}

ITreeGridRow* TTreeGridRow::Parent() const {
    return parent() ? static_cast<TTreeGridRow*>(parent()) : nullptr;
}

QVariant TTreeGridRow::data(int column, int role) const {
    // Only the background, foreground and font roles are computed. Text, check state and every
    // other role come from the item's stored data.
    if (role != Qt::BackgroundRole && role != Qt::ForegroundRole && role != Qt::FontRole) {
        return QTreeWidgetItem::data(column, role);
    }
    const TGridView* view = View();
    // A row that is not yet in a view, or has been taken out of one, falls back to whatever look
    // is stored on the item.
    if (view == nullptr) {
        return QTreeWidgetItem::data(column, role);
    }
    TCellLook look = view->CellLook(*this, column);
    switch (role) {
    case Qt::BackgroundRole:
        return QBrush(look.Background);
    case Qt::ForegroundRole:
        return QBrush(look.Text);
    // Because of the role filter above, this branch is reached only for Qt::FontRole.
    default:
        return view->CellFont(column, look.Bold);
    }
}

// The first key column whose texts differ, ignoring case, decides the order. For example, "abc"
// against "ABD" gives order < 0, which means true for an ascending key and false for a descending
// one.
bool TTreeGridRow::operator<(const QTreeWidgetItem& other) const {
    const TGridView* view = View();
    if (view == nullptr) {
        // Without a view there are no sort keys, so no row is placed before another.
        return false;
    }
    for (const TGridSortKey& key : view->SortKeys()) {
        int order = text(key.Column).compare(other.text(key.Column), Qt::CaseInsensitive);
        if (order != 0) {
            return key.Order == Qt::AscendingOrder ? order < 0 : order > 0;
        }
    }
    // Rows equal on every key report false both ways, so neither row precedes the other.
    return false;
}

// The static_cast assumes that any tree widget holding these rows is a TGridView.
TGridView* TTreeGridRow::View() const {
    return static_cast<TGridView*>(treeWidget());
}

} // namespace ostrel
