// TBandHeader: the row of band captions above a grid's column headers. Each
// band spans its visible columns and follows them when they are resized,
// moved or scrolled.
#pragma once

#include "station/grid_columns.h"

#include <QWidget>
#include <vector>

class QTreeView;

namespace ostrel {

class TBandHeader : public QWidget {
    Q_OBJECT
public:
    TBandHeader(std::vector<TGridBand>& bands, const std::vector<TGridColumn>& columns,
                QTreeView* view, QWidget* parent);

    QSize sizeHint() const override;
    // The band's span in this widget's coordinates; empty when none of its
    // columns is visible.
    QRect BandRect(int band) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TGridBand>& bands_;
    const std::vector<TGridColumn>& columns_;
    QTreeView* view_;
};

} // namespace ostrel
