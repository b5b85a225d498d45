// A device layer on a simulated port in a temporary state file, with its log
// lines and the operator's messages recorded.
#pragma once

#include "common/testing/fake_services.h"
#include "identification/onewire/one_wire_manager.h"
#include "platform/onewire/port_state.h"
#include "tests/platform/onewire/temporary_port.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace ostrel::onewire_sim {

// A chip as the state file holds it, for readable test failures.
inline void PrintTo(const TChip& chip, std::ostream* out) {
    *out << PortStateToJson(TPortState{{chip}, {}});
}

} // namespace ostrel::onewire_sim

namespace ostrel::testing {

class TRecordingLog : public IOneWireLog {
public:
    void Line(const std::string& line) override { Lines.push_back(line); }
    std::vector<std::string> Lines;
};

class OneWireTest : public ::testing::Test {
protected:
    OneWireTest() { Manager.SetLog(Log); }

    // Puts these chips on the port.
    void SavePort(std::vector<onewire_sim::TChip> chips, onewire_sim::TPortFaults faults = {}) {
        Port.Save(onewire_sim::TPortState{std::move(chips), faults});
    }
    onewire_sim::TChip Chip(size_t index) const { return Port.Load().Chips.at(index); }
    // Discovers the port into Chain with a fresh log.
    void Discover() {
        Log.Lines.clear();
        Manager.Discover(Chain);
    }
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : Log.Lines) {
            if (line.starts_with(prefix)) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    TTemporaryPort Port;
    FakeServices Services;
    TRecordingLog Log;
    TOneWireManager Manager;
    TOneWireChain Chain;
};

// " Device:" lines as discovery logs them.
inline std::string DeviceLine(const onewire_sim::TChip& chip, const std::string& classId,
                              int batchId, int vendorId) {
    return " Device:" + onewire_sim::RomText(chip.Rom) + " ClassId:" + classId +
           " BatchId:" + std::to_string(batchId) + " VendorId:" + std::to_string(vendorId);
}

inline bool PioAOn(const onewire_sim::TChip& chip) {
    return (chip.SwitchStatus() & onewire_sim::kPioABit) == 0;
}
inline bool PioBOn(const onewire_sim::TChip& chip) {
    return (chip.SwitchStatus() & onewire_sim::kPioBBit) == 0;
}

} // namespace ostrel::testing
