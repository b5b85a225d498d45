#include "station/production_boards_frame.h"

#include "production/ostrel.h"
#include "production/record_access.h"
#include "station/banded_tree_grid.h"
#include "station/grid_view.h"
#include "station/handler_guard.h"
#include "station/production_test_view.h"
#include "station/station_colors.h"

#include <QVBoxLayout>

namespace ostrel {

namespace {
std::vector<TGridColumn> BoardColumns() {
    auto column = [](const char* name, const char* caption, int band, const QColor& background,
                     int width) {
        return TGridColumn{.Name = name,
                           .Caption = caption,
                           .Band = band,
                           .Background = background,
                           .Width = width};
    };
    return {
        column("QLGridColumn_UniqueId_Scan", "Unique-ID", 0, kScanBackground, 132),
        column("QLGridColumn_ClassId_Scan", "Board Type", 0, kScanBackground, 90),
        column("QLGridColumn_BatchId_Scan", "Batch-ID", 0, kScanBackground, 90),
        column("QLGridColumn_VendorId_Scan", "Vendor-ID", 0, kScanBackground, 76),
        column("QLGridColumn_Description", "Description", 1, kDescriptionBackground, 259),
        column("QLGridColumn_ModifiedBy_SF", "Registered By", 2, kServerBackground, 78),
        column("QLGridColumn_ModifiedDate_SF", "Date", 2, kServerBackground, 132),
        column("QLGridColumn_ClassId_SF", "Board Type", 2, kServerBackground, 72),
        column("QLGridColumn_BatchId_SF", "Batch-ID", 2, kServerBackground, 84),
        column("QLGridColumn_VendorId_SF", "Vendor-ID", 2, kServerBackground, 60),
        {.Name = "QLGridColumn_Page_Scan", .Caption = "Page", .Band = 0, .Hidden = true},
        {.Name = "QLGridColumn_GUID", .Band = 0, .Hidden = true},
    };
}

bool IsRegisteredDataColumn(int column) {
    return column >= TProductionBoardsFrame::kModifiedBySF &&
           column <= TProductionBoardsFrame::kVendorIdSF;
}
} // namespace

TProductionBoardsFrame::TProductionBoardsFrame(IProductionTestView& view, TOstrel& controller,
                                               QWidget* parent)
    : QWidget(parent), view_(view), controller_(controller),
      grid_(new TBandedTreeGrid({{"1-Wire Codes / Unique-ID Barcodes", 388},
                                 {"Board Type Description", 259},
                                 {"Registered Board Data", 426}},
                                BoardColumns(), this)),
      updateTestGrid_(kUpdateTestGridInterval, [this] { OnUpdateTestGrid(); }) {
    setObjectName("TProductionBoardsFrame");
    grid_->setObjectName("MainGrid");
    grid_->SetRootShown(false);
    grid_->SetSortKeys({{kClassIdScan, Qt::AscendingOrder}, {kBatchIdScan, Qt::AscendingOrder}});
    grid_->SetCellLook([this](const ITreeGridRow& row, int column, bool highlighted,
                              TCellLook& look) { DrawCell(row, column, highlighted, look); });
    connect(grid_->View(), &TGridView::Clicked, this, &TProductionBoardsFrame::OnFocusChange);
    connect(grid_->View(), &QTreeWidget::currentItemChanged, this,
            &TProductionBoardsFrame::OnFocusChange);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
}

TProductionBoardsFrame::~TProductionBoardsFrame() {
    // The grid goes after this destructor has run; what it signals while
    // it goes must not reach this frame.
    grid_->View()->disconnect(this);
    grid_->disconnect(this);
}

ComPtr<IEPM_Board> TProductionBoardsFrame::RowBoard(const ITreeGridRow* row) {
    if (row == nullptr) {
        return {};
    }
    WideString guid = WideString::FromUtf8(row->Text(kGuid));
    if (!guid.Empty()) {
        return controller_.FindScannedBoardByGUID(guid);
    }
    return controller_.FindScannedBoardByUniqueID(WideString::FromUtf8(row->Text(kUniqueIdScan)));
}

ComPtr<IEPM_Board> TProductionBoardsFrame::FocusedBoard() {
    return RowBoard(grid_->FocusedRow());
}

WideString TProductionBoardsFrame::FocusedBoardGUID() const {
    ITreeGridRow* row = grid_->FocusedRow();
    return row != nullptr ? WideString::FromUtf8(row->Text(kGuid)) : WideString();
}

ComPtr<IEPM_BoardKind> TProductionBoardsFrame::FocusedBoardKind() {
    ComPtr<IEPM_Board> board = FocusedBoard();
    if (!board) {
        return {};
    }
    return controller_.FindBoardKindByGUID(Text(board, &IEPM_Board::GetBoardKindGUID));
}

ComPtr<IEPM_AssemblyBatch> TProductionBoardsFrame::FocusedAssemblyBatch() {
    ComPtr<IEPM_Board> board = FocusedBoard();
    if (!board) {
        return {};
    }
    return controller_.FindAssemblyBatchByGUID(Text(board, &IEPM_Board::GetBoardBatchGUID));
}

void TProductionBoardsFrame::Clear() {
    grid_->Clear();
}

void TProductionBoardsFrame::OnFocusChange() {
    updateTestGrid_.Stop();
    GuardHandler([this] {
        if (FocusedBoard()) {
            updateTestGrid_.Start();
        }
    });
}

void TProductionBoardsFrame::OnUpdateTestGrid() {
    updateTestGrid_.Stop();
    view_.RefreshTestProgram();
    grid_->setFocus();
}

void TProductionBoardsFrame::DrawCell(const ITreeGridRow& row, int column, bool highlighted,
                                      TCellLook& look) {
    if (highlighted) {
        look.Background = Brightened(look.Background);
    }
    if (!IsRegisteredDataColumn(column)) {
        return;
    }
    try {
        ComPtr<IEPM_Board> board = RowBoard(&row);
        if (board && Text(board, &IEPM_Board::GetGUID).Empty()) {
            look.Background = kStationRed;
        }
    } catch (const std::exception&) {
        // Drawing cannot report a failing lookup; the cell keeps the look
        // of its column.
    }
}

} // namespace ostrel
