// TBandHeader: the row of band captions above a grid's column headers. Each
// band spans its visible columns and follows them when they are resized,
// moved or scrolled. A band is sized by dragging its right edge (its last
// column takes the change) and moved by dragging its caption onto another
// band; a column stays inside its band when the operator moves it.
#pragma once

#include "station/grid_columns.h"

#include <QWidget>
#include <optional>
#include <vector>

class QTreeView;

namespace ostrel {

class TBandHeader : public QWidget {
    Q_OBJECT
public:
    // The columns are given band by band, so the bands start in their
    // given order.
    TBandHeader(std::vector<TGridBand>& bands, const std::vector<TGridColumn>& columns,
                QTreeView* view, QWidget* parent);

    QSize sizeHint() const override;
    // The band's span in this widget's coordinates; empty when none of its
    // columns is visible.
    QRect BandRect(int band) const;
    // The band under a point, or -1.
    int BandAt(const QPoint& point) const;
    // Moves the band's columns next to the target band's: before it when the
    // target is shown to its left, after it otherwise.
    void MoveBand(int band, int target);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What a press on the band row started.
    struct TDrag {
        int Band = -1;
        bool Sizing = false;
        int StartX = 0;
        // The column that takes a sizing, and its width when it began.
        int Column = -1;
        int StartWidth = 0;
    };

    // The band whose right edge lies under x, or -1.
    int EdgeAt(int x) const;
    // The band's visible columns from left to right as shown.
    std::vector<int> ShownColumns(int band) const;
    // The bands of the shown columns from left to right, one entry per run
    // of columns.
    std::vector<int> ShownBandOrder() const;
    // After an operator's column move: a column that leaves its band, or
    // takes its band past another, goes back where it was.
    void KeepColumnInBand(int logical, int oldVisual, int newVisual);
    void SizeBand(int x);

    std::vector<TGridBand>& bands_;
    const std::vector<TGridColumn>& columns_;
    QTreeView* view_;
    std::optional<TDrag> drag_;
    // The bands from left to right as they stand, shown or not; each band's
    // columns form one run.
    std::vector<int> bandOrder_;
    bool movingColumns_ = false;
};

} // namespace ostrel
