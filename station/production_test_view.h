// IProductionTestView: what the grid frames tell the form that holds them.
// Implemented by the test station, the board information dialog and the
// board identification dialog.
#pragma once

#include "common/com/iunknown.h"

namespace ostrel {

class IProductionTestView : public IUnknown {
public:
    static constexpr Guid IID = "{26715269-E2A3-411E-922A-20214A6AFD01}"_guid;
    // The focused board has changed.
    virtual HResult RefreshTestProgram() = 0;
    // The focused or selected rows of the tests grid have changed.
    virtual HResult RefreshTestDetails() = 0;
};

} // namespace ostrel
