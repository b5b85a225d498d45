// Makes the device object for a ROM family code.
#pragma once

#include "identification/onewire/one_wire_device.h"

#include <cstdint>
#include <memory>

namespace ostrel {

inline constexpr uint8_t kFamilyDs2406 = 0x12;
inline constexpr uint8_t kFamilyDs2502 = 0x09;

// A DS2406 for 0x12, a DS2502 for 0x09, a device of unknown kind otherwise.
std::unique_ptr<TOneWireDevice> CreateOneWireDevice(uint8_t family);

} // namespace ostrel
