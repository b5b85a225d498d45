// The devices found on one 1-Wire port, the test board set apart from them,
// and programming an identity record into every device that can take it.
#pragma once

#include "identification/onewire/one_wire_device.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class TOneWireManager;

class TOneWireChain {
public:
    // Frees every device in Devices; TestBoard stays.
    void Clear();
    void Add(std::unique_ptr<TOneWireDevice> device);
    int Count() const { return static_cast<int>(Devices.size()); }
    TOneWireDevice& Device(int index) const { return *Devices.at(index); }
    // The first device whose RomId equals romId ignoring ASCII case; null
    // when there is none.
    TOneWireDevice* FindByRomId(std::string_view romId) const;

    // Exactly one device, whose class identifier begins with "TB".
    bool IsTestBoardOnly() const;
    // Unless the chain is a lone test board, frees the current TestBoard and
    // takes every device whose class identifier begins with "TB" out of
    // Devices; the one nearest the start becomes the TestBoard and the
    // others are freed.
    void SeparateTestBoard();

    // Writes the identity record into the first programmable page of every
    // DS2406 or DS2502 that has one, after the operator confirmed the list
    // (unless Quiet). False when there is nothing to program ("No Devices to
    // Program", unless Quiet), when the operator declines, when no session
    // can be set up, or when an encoding is refused or a page does not
    // program; devices already programmed stay so.
    bool Program(TOneWireManager& manager, std::string_view classId, int32_t batchId,
                 int32_t vendorId);

    std::vector<std::unique_ptr<TOneWireDevice>> Devices;
    std::unique_ptr<TOneWireDevice> TestBoard;
    // No confirmation and no error box in Program.
    bool Quiet = false;
};

} // namespace ostrel
