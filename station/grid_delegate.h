// TGridDelegate draws a banded grid's cells exactly as the model's roles
// give them: background, text colour and font (the grid's drawing rule
// decides them, for focused and selected rows too), wrapped text in
// multi-line columns, and silver grid lines.
#pragma once

#include "station/grid_columns.h"

#include <QStyledItemDelegate>
#include <vector>

namespace ostrel {

class TGridDelegate : public QStyledItemDelegate {
public:
    TGridDelegate(const std::vector<TGridColumn>& columns, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    const TGridColumn* ColumnOf(const QModelIndex& index) const;
    const std::vector<TGridColumn>& columns_;
};

} // namespace ostrel
