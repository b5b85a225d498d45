#include "identification/onewire/one_wire_identify.h"

namespace ostrel {

void IdentifyDevice(TOneWireManager& manager, TOneWireDevice& device, IClock& clock) {
    const bool pioAOn = device.PioA == 0;
    const bool pioBOn = device.PioB == 0;
    for (int blink = 0; blink < kIdentifyBlinks; ++blink) {
        manager.SetSwitches(device, /*pioAOn=*/false, /*pioBOn=*/false);
        clock.Wait(kIdentifyBlinkStep);
        manager.SetSwitches(device, /*pioAOn=*/true, /*pioBOn=*/false);
        clock.Wait(kIdentifyBlinkStep);
    }
    manager.SetSwitches(device, pioAOn, pioBOn);
}

} // namespace ostrel
