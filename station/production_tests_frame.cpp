#include "station/production_tests_frame.h"

#include "station/banded_tree_grid.h"
#include "station/station_colors.h"

#include <QVBoxLayout>

namespace ostrel {

namespace {
std::vector<TGridColumn> TestColumns() {
    return {
        {"TestGridColumn_Index", "Stage", 0},
        {"TestGridColumn_Description", "Description", 0, kScanBackground},
        {"TestGridColumn_TestFunction", "Tested Feature/Function", 0, kScanBackground},
        {.Name = "TestGridColumn_TestResultNo",
         .Caption = "Test ID",
         .Band = 1,
         .Background = kServerBackground,
         .FixedPitch = true},
        {"TestGridColumn_Tester", "Tester", 1, kServerBackground},
        {"TestGridColumn_TestRunDate", "Test Date", 1, kServerBackground},
        {"TestGridColumn_TestResult", "Result", 1},
        {.Name = "TestGridColumn_GUID", .Band = 0, .Hidden = true},
        {.Name = "TestGridColumn_ObjectType", .Band = 0, .Hidden = true},
    };
}
} // namespace

TProductionTestsFrame::TProductionTestsFrame(QWidget* parent)
    : QWidget(parent),
      grid_(new TBandedTreeGrid({{"Program Stages", 625}, {"Results", 471}}, TestColumns(), this)) {
    setObjectName("TProductionTestsFrame");
    grid_->setObjectName("MainGrid");
    grid_->SetSortKeys({{kIndex, Qt::AscendingOrder}});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
}

} // namespace ostrel
