// The DS2406 (family 0x12): a dual switch with four one-time-programmable
// data pages, read and programmed for the identity record.
#pragma once

#include "identification/onewire/one_wire_device.h"

namespace ostrel {

class TOneWireDevice_2406 : public TOneWireDevice {
public:
    static constexpr uint8_t kKind = 1;
    static constexpr int kProgramAttempts = 20;

    TOneWireDevice_2406() : TOneWireDevice(kKind) {}

    // Takes the status bits when the status memory reads; decodes the first
    // page that is neither scratched nor unwritten, logging "Page n
    // Scratched" for each scratched page and "Found Test Board" for a class
    // identifier beginning with "TB". A page that does not read keeps its
    // image. False only when the device cannot be addressed.
    bool ReadDevice(TOneWireManager& manager, TOneWireSession& session) override;
    // Up to kProgramAttempts block programming attempts, each failure logged
    // with the driver's result.
    bool ProgramPage(TOneWireManager& manager, TOneWireSession& session, int page) override;

protected:
    explicit TOneWireDevice_2406(uint8_t kind) : TOneWireDevice(kind) {}
};

} // namespace ostrel
