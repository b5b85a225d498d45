#include "identification/onewire/one_wire_device_factory.h"

#include "identification/onewire/one_wire_device_2502.h"

namespace ostrel {

std::unique_ptr<TOneWireDevice> CreateOneWireDevice(uint8_t family) {
    switch (family) {
    case kFamilyDs2406:
        return std::make_unique<TOneWireDevice_2406>();
    case kFamilyDs2502:
        return std::make_unique<TOneWireDevice_2502>();
    default:
        return std::make_unique<TOneWireDevice_Unknown>();
    }
}

} // namespace ostrel
