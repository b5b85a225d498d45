// Which device of the bench a record or a state value belongs to: the board's
// port ID, the device's place on the board and its id. Stable across scans
// and renames.
#pragma once

#include <compare>
#include <nlohmann/json.hpp>
#include <string>

namespace ostrel::bench {

inline constexpr const char* kControllerPlace = "controller";
inline constexpr const char* kChainPlaces[] = {"board", "hard", "soft"};

struct TDeviceKey {
    std::string Board;
    std::string Place;
    std::string Device;

    friend auto operator<=>(const TDeviceKey&, const TDeviceKey&) = default;
};

// A journal record of event for the device, under its current designator.
nlohmann::json DeviceRecord(const TDeviceKey& key, const std::string& designator,
                            const char* event);

// Whether the record is of that device.
bool IsRecordOf(const nlohmann::json& record, const TDeviceKey& key);

} // namespace ostrel::bench
