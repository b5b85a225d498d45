// The four read-only grids of the test-station form, each built with its
// band, columns and sort order and named as the form knows it.
#pragma once

#include <QWidget>

namespace ostrel {

class TBandedTreeGrid;

// "Grid_BoardKinds": board kinds with their open batches as child rows;
// kinds in bold.
TBandedTreeGrid* MakeBoardKindsGrid(QWidget* parent);
// "Grid_AssemblyBatches": the open batches of one kind, newest first, in
// bold.
TBandedTreeGrid* MakeAssemblyBatchesGrid(QWidget* parent);
// "Grid_Instructions": the instructions of one test; their text green, white
// on red where focused or selected.
TBandedTreeGrid* MakeInstructionsGrid(QWidget* parent);
// "Grid_Equipment": the equipment classes a test uses.
TBandedTreeGrid* MakeEquipmentGrid(QWidget* parent);

} // namespace ostrel
