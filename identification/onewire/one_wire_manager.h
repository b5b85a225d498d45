// The 1-Wire adapter port and the operations that open driver sessions on
// it: discovery, the indicator switches and the status byte. Each operation
// opens and closes its own session. A manager that ties the layer to the
// production data derives from this class and keeps its own chain.
#pragma once

#include "identification/onewire/one_wire_chain.h"
#include "identification/onewire/one_wire_log.h"
#include "identification/onewire/one_wire_session.h"

#include <cstdint>
#include <string>

namespace ostrel {

class TOneWireManager {
public:
    static constexpr int kDiscoveryAttempts = 21;

    // Takes the port from the driver's default-port setting; port 1, type 1
    // when there is none. Logs to the host's workspace.
    TOneWireManager();
    virtual ~TOneWireManager() = default;
    TOneWireManager(const TOneWireManager&) = delete;
    TOneWireManager& operator=(const TOneWireManager&) = delete;

    // Fills chain with the devices on the port (up to kDiscoveryAttempts
    // searches, one directly after the other, until one finds a device),
    // reads them, sets the test board apart and updates the indicators.
    void Discover(TOneWireChain& chain);
    // PIO-A of every device on when it holds a valid record; on the test
    // board PIO-B on and PIO-A on when every device does. Stops at the first
    // device that cannot be addressed. A device whose status was not read
    // (a chip of another family, or one whose status did not read) keeps
    // its switches; its record still counts for the test board.
    void UpdateIndicators(TOneWireChain& chain);
    // Switches the device's PIO-A and PIO-B outputs on or off; false, with
    // nothing written, when its status was not read, the session cannot be
    // set up or the device addressed.
    bool SetSwitches(TOneWireDevice& device, bool pioAOn, bool pioBOn);
    // Programs the device's status bits into its status byte inside session;
    // false, with nothing written, when its status was not read or it cannot
    // be addressed.
    bool WriteStatus(TOneWireDevice& device, TOneWireSession& session);

    void Log(const std::string& line);
    // log must outlive the manager.
    void SetLog(IOneWireLog& log) { log_ = &log; }

    // A session on this manager's port.
    TOneWireSession OpenSession() const { return TOneWireSession(PortNumber, PortType); }

    int16_t PortNumber = 1;
    int16_t PortType = 1;

private:
    // The devices of the first search that finds any, in search order; the
    // number of attempts made.
    int FindDevices(TOneWireChain& chain);
    void ReadDevices(TOneWireChain& chain);

    IOneWireLog* log_;
};

} // namespace ostrel
