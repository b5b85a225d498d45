// The bench description: the boards attached to the simulated host with
// their ports, controllers and chains, each device's designator, type,
// configuration texts and behaviour, and the device types the device manager
// knows. Read from the bench file (bench_file.h).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel::bench {

// Every programming attempt fails.
inline constexpr int32_t kAlwaysFails = -1;

struct TDeviceDescription {
    // The device's identity in the journal and the state: "id", else the
    // designator the bench gives it. Unique on its board.
    std::string Id;
    std::string Designator;
    // A device type of the bench, or empty.
    std::string Type;
    // Configuration texts by name, in file order.
    std::vector<std::pair<std::string, std::string>> Parameters;
    // The first ProgrammingFailures attempts fail and later ones succeed;
    // kAlwaysFails: none succeeds.
    int32_t ProgrammingFailures = 0;
    bool SelfTestStarts = true;
    // Recorded test results by test identifier.
    std::map<int32_t, int32_t> TestResults;

    // Whether the attempt-th programming attempt (from 1) succeeds.
    bool Programs(int64_t attempt) const {
        return ProgrammingFailures != kAlwaysFails && attempt > ProgrammingFailures;
    }
};

struct TEntryDescription {
    // "name", else the device's designator.
    std::string Name;
    // None for an entry without a device.
    std::optional<TDeviceDescription> Device;
};

enum class TChainKind { Board = 0, Hard = 1, Soft = 2 };
inline constexpr size_t kChainKinds = 3;

struct TBoardDescription {
    std::string PortId;
    std::optional<TDeviceDescription> Controller;
    // The id of the device that the process "ProgramFirmware" programs:
    // "firmwareDevice", else the first soft-chain device; empty for none.
    std::string FirmwareDevice;
    // Indexed by TChainKind.
    std::array<std::vector<TEntryDescription>, kChainKinds> Chains;

    const std::vector<TEntryDescription>& Chain(TChainKind kind) const {
        return Chains[static_cast<size_t>(kind)];
    }
};

struct TDeviceTypeDescription {
    std::string Name;
    int32_t Code = 0;
    // Further names (designators) that stand for this type.
    std::vector<std::string> Designators;
};

struct TBenchDescription {
    std::vector<TDeviceTypeDescription> DeviceTypes;
    std::vector<TBoardDescription> Boards;
};

} // namespace ostrel::bench
