// The board scan over the 1-Wire port: each identity chip is a board.
#pragma once

#include "common/tree_grid.h"
#include "identification/onewire/one_wire_chain.h"
#include "identification/onewire/one_wire_manager.h"
#include "production/ostrel.h"

#include <memory>

namespace ostrel {

// Discovers the adapter's port into a new chain for the caller and takes
// its identity chips as the controller's scanned boards; then the grid, the
// registered boards and their results are rebuilt.
std::unique_ptr<TOneWireChain> ScanOneWireChain(TOstrel& controller, TOneWireManager& adapter,
                                                ITreeGrid& grid);

} // namespace ostrel
