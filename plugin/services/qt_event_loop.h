// The application's event loop: pending events run on request.
#pragma once

#include "common/services/event_loop.h"

namespace ostrel {

class TQtEventLoop : public IEventLoop {
public:
    void ProcessPendingEvents() override;
};

} // namespace ostrel
