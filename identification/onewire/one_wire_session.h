// One driver session on a 1-Wire port, open for the lifetime of the object
// and closed on every path out of its scope, exceptions included.
#pragma once

#include "identification/onewire/tmex_driver.h"

#include <cstdint>

namespace ostrel {

class TOneWireSession {
public:
    // Starts the session; IsOpen tells whether the driver gave a handle.
    TOneWireSession(int16_t portNumber, int16_t portType);
    ~TOneWireSession();
    TOneWireSession(const TOneWireSession&) = delete;
    TOneWireSession& operator=(const TOneWireSession&) = delete;

    // The handle is greater than 0.
    bool IsOpen() const { return handle_ > 0; }
    // TMSetup gives 1; false on a session that is not open.
    bool Setup() const;

    // Only for an open session.
    TMSessionHandle Handle() const { return handle_; }
    const TTmexFunctions& Driver() const { return TTmexDriver::Instance().Functions(); }

private:
    TMSessionHandle handle_ = 0;
};

} // namespace ostrel
