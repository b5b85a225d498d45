// Blinking a board's indicator so the operator can find it on the bench.
#pragma once

#include "common/services/clock.h"
#include "identification/onewire/one_wire_device.h"
#include "identification/onewire/one_wire_manager.h"

namespace ostrel {

inline constexpr int kIdentifyBlinks = 6;
inline constexpr std::chrono::milliseconds kIdentifyBlinkStep{100};

// Six times both switches off, a wait, PIO-A on and PIO-B off, a wait; then
// the switches go back to the states the device held before (a flip-flop
// at 0 is a switch that is on). Each change opens its own session.
void IdentifyDevice(TOneWireManager& manager, TOneWireDevice& device, IClock& clock);

} // namespace ostrel
