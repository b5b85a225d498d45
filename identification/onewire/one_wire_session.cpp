#include "identification/onewire/one_wire_session.h"

namespace ostrel {

TOneWireSession::TOneWireSession(int16_t portNumber, int16_t portType) {
    const TTmexDriver& driver = TTmexDriver::Instance();
    if (driver.Loaded()) {
        handle_ = driver.Functions().ExtendedStartSession(portNumber, portType, nullptr);
    }
}

TOneWireSession::~TOneWireSession() {
    if (IsOpen()) {
        Driver().EndSession(handle_);
    }
}

bool TOneWireSession::Setup() const {
    return IsOpen() && Driver().Setup(handle_) == 1;
}

} // namespace ostrel
