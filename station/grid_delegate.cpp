#include "station/grid_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTreeView>

namespace ostrel {

namespace {
const QColor kGridLineColor(192, 192, 192);
}

TGridDelegate::TGridDelegate(const std::vector<TGridColumn>& columns, QObject* parent)
    : QStyledItemDelegate(parent), columns_(columns) {}

const TGridColumn* TGridDelegate::ColumnOf(const QModelIndex& index) const {
    int column = index.column();
    return column >= 0 && column < static_cast<int>(columns_.size()) ? &columns_[column] : nullptr;
}

void TGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // The roles already give the colours of a focused or selected row, so
    // the style adds no highlight of its own.
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    const TGridColumn* column = ColumnOf(index);
    if (column != nullptr && column->MultiLine) {
        option->features |= QStyleOptionViewItem::WrapText;
    }
}

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    painter->fillRect(cell.rect, cell.backgroundBrush);
    cell.backgroundBrush = Qt::NoBrush;
    QStyle* style = cell.widget != nullptr ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    painter->save();
    painter->setPen(kGridLineColor);
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
}

QSize TGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const TGridColumn* column = ColumnOf(index);
    auto* view = qobject_cast<const QTreeView*>(parent());
    if (column == nullptr || !column->MultiLine || view == nullptr) {
        return size;
    }
    QStyleOptionViewItem wrapped = option;
    initStyleOption(&wrapped, index);
    int width = std::max(1, view->header()->sectionSize(index.column()) - 6);
    QRect text =
        wrapped.fontMetrics.boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, wrapped.text);
    size.setHeight(std::max(size.height(), text.height() + 4));
    return size;
}

} // namespace ostrel
