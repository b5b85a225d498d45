// The DS2502 (family 0x09): read, programmed and switched exactly like a
// DS2406; only its kind differs.
#pragma once

#include "identification/onewire/one_wire_device_2406.h"

namespace ostrel {

class TOneWireDevice_2502 : public TOneWireDevice_2406 {
public:
    static constexpr uint8_t kKind = 2;
    TOneWireDevice_2502() : TOneWireDevice_2406(kKind) {}
};

} // namespace ostrel
