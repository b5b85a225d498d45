#include "station/form_grids.h"

#include "station/banded_tree_grid.h"
#include "station/station_colors.h"

namespace ostrel {

namespace {
TBandedTreeGrid* MakeGrid(const QString& name, const QString& band,
                          std::vector<TGridColumn> columns, TGridSortKey sortKey, QWidget* parent) {
    auto* grid = new TBandedTreeGrid({{band, 0}}, std::move(columns), parent);
    grid->setObjectName(name);
    grid->SetSortKeys({sortKey});
    return grid;
}

// Top rows (board kinds, batches) in bold.
void BoldTopRows(TBandedTreeGrid* grid) {
    grid->SetCellLook([](const ITreeGridRow& row, int, bool, TCellLook& look) {
        if (row.Parent() == nullptr) {
            look.Bold = true;
        }
    });
}
} // namespace

TBandedTreeGrid* MakeBoardKindsGrid(QWidget* parent) {
    TBandedTreeGrid* grid =
        MakeGrid("Grid_BoardKinds", "All Board Classes and Tests",
                 {{.Name = "BoardTypesColumn_Name", .Caption = "Board Class Name"},
                  {.Name = "BoardTypesColumn_DesignItemID", .Caption = "Design Item ID"},
                  {.Name = "BoardTypesColumn_GUID", .Hidden = true},
                  {.Name = "BoardTypesColumn_ObjectType", .Hidden = true}},
                 {0, Qt::AscendingOrder}, parent);
    BoldTopRows(grid);
    return grid;
}

TBandedTreeGrid* MakeAssemblyBatchesGrid(QWidget* parent) {
    TBandedTreeGrid* grid =
        MakeGrid("Grid_AssemblyBatches", "All Board Classes and Tests",
                 {{.Name = "AssemblyBatchColumn_BatchId", .Caption = "Batch ID"},
                  {.Name = "AssemblyBatchColumn_Date", .Caption = "Creation Date"},
                  {.Name = "AssemblyBatchColumn_GUID", .Hidden = true}},
                 {1, Qt::DescendingOrder}, parent);
    BoldTopRows(grid);
    return grid;
}

TBandedTreeGrid* MakeInstructionsGrid(QWidget* parent) {
    TBandedTreeGrid* grid =
        MakeGrid("Grid_Instructions", "Test Instructions",
                 {{.Name = "InstructionGridColumn_Index", .Bold = true},
                  {.Name = "InstructionGridColumn_Detail", .Caption = "Detail", .MultiLine = true},
                  {.Name = "InstructionGridColumn_GUID", .Hidden = true}},
                 {0, Qt::AscendingOrder}, parent);
    // The instruction text: white on red where focused or selected, green
    // elsewhere.
    grid->SetCellLook([](const ITreeGridRow&, int column, bool highlighted, TCellLook& look) {
        if (column != 1) {
            return;
        }
        if (highlighted) {
            look.Background = kStationRed;
            look.Text = Qt::white;
        } else {
            look.Text = kStationGreen;
        }
    });
    return grid;
}

TBandedTreeGrid* MakeEquipmentGrid(QWidget* parent) {
    return MakeGrid(
        "Grid_Equipment", "Test Equipment",
        {{.Name = "EquipmentGridColumn_Index", .Caption = "Name"},
         {.Name = "EquipmentGridColumn_Description", .Caption = "Description", .MultiLine = true},
         {.Name = "EquipmentGridColumn_GUID", .Hidden = true}},
        {0, Qt::AscendingOrder}, parent);
}

} // namespace ostrel
