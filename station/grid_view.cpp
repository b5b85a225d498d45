#include "station/grid_view.h"

#include "station/station_colors.h"
#include "station/tree_grid_row.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <algorithm>

namespace ostrel {

namespace {
// The grid's style: the focused row shows by its colours alone, so no
// focus frame is drawn over it.
class TNoFocusFrameStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_FrameFocusRect) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }
};
} // namespace

TGridView::TGridView(const std::vector<TGridColumn>& columns, QWidget* parent)
    : QTreeWidget(parent), columns_(columns) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(true);
    connect(header(), &QHeaderView::sectionClicked, this, &TGridView::OnHeaderClicked);
    // Focused and selected rows take their colours from the drawing rule;
    // the view and its style add no highlight or focus frame of their own
    // (the indentation of selected child rows included).
    auto* style = new TNoFocusFrameStyle;
    style->setParent(this);
    setStyle(style);
    QPalette colours = palette();
    colours.setColor(QPalette::Highlight, Qt::transparent);
    colours.setColor(QPalette::HighlightedText, kGridText);
    setPalette(colours);
    // Moving the focus by any other means ends an incremental search.
    connect(this, &QTreeWidget::currentItemChanged, this, [this] {
        if (!searchMovesFocus_) {
            searchText_.clear();
        }
    });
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
    std::vector<int> shown;
    for (int visual = 0; visual < header()->count(); ++visual) {
        int column = header()->logicalIndex(visual);
        if (!isColumnHidden(column)) {
            shown.push_back(column);
        }
    }
    QStringList lines;
    for (QTreeWidgetItemIterator it(const_cast<TGridView*>(this),
                                    QTreeWidgetItemIterator::Selected);
         *it != nullptr; ++it) {
        QStringList cells;
        for (int column : shown) {
            cells << (*it)->text(column);
        }
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n');
}

int TGridView::SearchColumn() const {
    if (currentItem() != nullptr && currentColumn() >= 0 && !isColumnHidden(currentColumn())) {
        return currentColumn();
    }
    return sortKeys_.empty() ? 0 : sortKeys_.front().Column;
}

void TGridView::SetCellLook(TCellLookRule rule) {
    cellLook_ = std::move(rule);
    viewport()->update();
}

TCellLook TGridView::CellLook(const TTreeGridRow& row, int column) const {
    TCellLook look{kGridBackground, kGridText, false};
    if (column >= 0 && column < static_cast<int>(columns_.size())) {
        const TGridColumn& described = columns_[static_cast<size_t>(column)];
        look.Background = described.Background.value_or(kGridBackground);
        look.Bold = described.Bold;
    }
    if (cellLook_) {
        bool highlighted = row.isSelected() || currentItem() == &row;
        cellLook_(row, column, highlighted, look);
    }
    return look;
}

QFont TGridView::CellFont(int column, bool bold) const {
    QFont font = this->font();
    if (column >= 0 && column < static_cast<int>(columns_.size()) &&
        columns_[static_cast<size_t>(column)].FixedPitch) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    font.setBold(bold);
    return font;
}

void TGridView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(SelectionText());
        event->accept();
        return;
    }
    if (Search(*event)) {
        event->accept();
        return;
    }
    searchText_.clear();
    QTreeWidget::keyPressEvent(event);
}

void TGridView::mousePressEvent(QMouseEvent* event) {
    searchText_.clear();
    QTreeWidget::mousePressEvent(event);
}

void TGridView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit Clicked();
    }
}

bool TGridView::Search(const QKeyEvent& event) {
    QString wanted;
    if (event.key() == Qt::Key_Backspace && !searchText_.isEmpty()) {
        wanted = searchText_.chopped(1);
    } else {
        QString typed = event.text();
        bool command =
            event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (command || typed.isEmpty() || !typed.front().isPrint()) {
            return false;
        }
        wanted = searchText_ + typed;
    }
    if (wanted.isEmpty()) {
        searchText_.clear();
        return true;
    }
    // A key that would make the text match no row is not taken.
    QTreeWidgetItem* found = FindRowStartingWith(wanted);
    if (found == nullptr) {
        return true;
    }
    searchText_ = wanted;
    searchMovesFocus_ = true;
    setCurrentItem(found, SearchColumn());
    searchMovesFocus_ = false;
    scrollToItem(found);
    return true;
}

QTreeWidgetItem* TGridView::FindRowStartingWith(const QString& text) const {
    const_cast<TGridView*>(this)->EnsureSorted();
    QTreeWidgetItem* first = topLevelItem(0);
    QTreeWidgetItem* start = currentItem() != nullptr ? currentItem() : first;
    int column = SearchColumn();
    QTreeWidgetItem* item = start;
    while (item != nullptr) {
        if (item->text(column).startsWith(text, Qt::CaseInsensitive)) {
            return item;
        }
        item = itemBelow(item);
        if (item == nullptr) {
            item = first;
        }
        if (item == start) {
            break;
        }
    }
    return nullptr;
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
