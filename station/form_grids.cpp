#include "station/form_grids.h"

#include "station/banded_tree_grid.h"

namespace ostrel {

namespace {
TBandedTreeGrid* MakeGrid(const QString& name, const QString& band,
                          std::vector<TGridColumn> columns, TGridSortKey sortKey, QWidget* parent) {
    auto* grid = new TBandedTreeGrid({{band, 0}}, std::move(columns), parent);
    grid->setObjectName(name);
    grid->SetSortKeys({sortKey});
    return grid;
}
} // namespace

TBandedTreeGrid* MakeBoardKindsGrid(QWidget* parent) {
    return MakeGrid("Grid_BoardKinds", "All Board Classes and Tests",
                    {{.Name = "BoardTypesColumn_Name", .Caption = "Board Class Name"},
                     {.Name = "BoardTypesColumn_DesignItemID", .Caption = "Design Item ID"},
                     {.Name = "BoardTypesColumn_GUID", .Hidden = true},
                     {.Name = "BoardTypesColumn_ObjectType", .Hidden = true}},
                    {0, Qt::AscendingOrder}, parent);
}

TBandedTreeGrid* MakeAssemblyBatchesGrid(QWidget* parent) {
    return MakeGrid("Grid_AssemblyBatches", "All Board Classes and Tests",
                    {{.Name = "AssemblyBatchColumn_BatchId", .Caption = "Batch ID"},
                     {.Name = "AssemblyBatchColumn_Date", .Caption = "Creation Date"},
                     {.Name = "AssemblyBatchColumn_GUID", .Hidden = true}},
                    {1, Qt::DescendingOrder}, parent);
}

TBandedTreeGrid* MakeInstructionsGrid(QWidget* parent) {
    return MakeGrid(
        "Grid_Instructions", "Test Instructions",
        {{.Name = "InstructionGridColumn_Index", .Bold = true},
         {.Name = "InstructionGridColumn_Detail", .Caption = "Detail", .MultiLine = true},
         {.Name = "InstructionGridColumn_GUID", .Hidden = true}},
        {0, Qt::AscendingOrder}, parent);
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
