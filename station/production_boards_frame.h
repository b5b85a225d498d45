// TProductionBoardsFrame: the scanned boards with their identity data and,
// where the server knows them, their registered data. One row per board; the
// root is not shown.
#pragma once

#include <QWidget>

namespace ostrel {

class TBandedTreeGrid;

class TProductionBoardsFrame : public QWidget {
    Q_OBJECT
public:
    // Column numbers, as the controller fills them.
    enum Column {
        kUniqueIdScan,
        kClassIdScan,
        kBatchIdScan,
        kVendorIdScan,
        kDescription,
        kModifiedBySF,
        kModifiedDateSF,
        kClassIdSF,
        kBatchIdSF,
        kVendorIdSF,
        kPageScan,
        kGuid,
    };

    explicit TProductionBoardsFrame(QWidget* parent = nullptr);

    // The grid, named "MainGrid".
    TBandedTreeGrid* MainGrid() const { return grid_; }

private:
    TBandedTreeGrid* grid_;
};

} // namespace ostrel
