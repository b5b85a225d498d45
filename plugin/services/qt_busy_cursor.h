// The hourglass as the application's override cursor; Begin/End nest.
#pragma once

#include "common/services/busy_cursor.h"

namespace ostrel {

class TQtBusyCursor : public IBusyCursor {
public:
    void Begin() override;
    void End() override;
};

} // namespace ostrel
