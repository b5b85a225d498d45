#include "station/production_boards_frame.h"

#include "station/banded_tree_grid.h"
#include "station/station_colors.h"

#include <QVBoxLayout>

namespace ostrel {

namespace {
std::vector<TGridColumn> BoardColumns() {
    return {
        {"QLGridColumn_UniqueId_Scan", "Unique-ID", 0, kScanBackground},
        {"QLGridColumn_ClassId_Scan", "Board Type", 0, kScanBackground},
        {"QLGridColumn_BatchId_Scan", "Batch-ID", 0, kScanBackground},
        {"QLGridColumn_VendorId_Scan", "Vendor-ID", 0, kScanBackground},
        {"QLGridColumn_Description", "Description", 1, kDescriptionBackground},
        {"QLGridColumn_ModifiedBy_SF", "Registered By", 2, kServerBackground},
        {"QLGridColumn_ModifiedDate_SF", "Date", 2, kServerBackground},
        {"QLGridColumn_ClassId_SF", "Board Type", 2, kServerBackground},
        {"QLGridColumn_BatchId_SF", "Batch-ID", 2, kServerBackground},
        {"QLGridColumn_VendorId_SF", "Vendor-ID", 2, kServerBackground},
        {.Name = "QLGridColumn_Page_Scan", .Caption = "Page", .Band = 0, .Hidden = true},
        {.Name = "QLGridColumn_GUID", .Band = 0, .Hidden = true},
    };
}
} // namespace

TProductionBoardsFrame::TProductionBoardsFrame(QWidget* parent)
    : QWidget(parent), grid_(new TBandedTreeGrid({{"1-Wire Codes / Unique-ID Barcodes", 388},
                                                  {"Board Type Description", 259},
                                                  {"Registered Board Data", 426}},
                                                 BoardColumns(), this)) {
    setObjectName("TProductionBoardsFrame");
    grid_->setObjectName("MainGrid");
    grid_->SetRootShown(false);
    grid_->SetSortKeys({{kClassIdScan, Qt::AscendingOrder}, {kBatchIdScan, Qt::AscendingOrder}});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
}

} // namespace ostrel
