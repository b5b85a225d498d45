// The driver's default-port setting: which port number and type the
// simulated adapter answers on, and the state file that holds its chips.
//
// The environment variable OSTREL_ONEWIRE_PORT, when set and not empty,
// names the state file of port 1, type 1. Otherwise the configuration file
// named by OSTREL_ONEWIRE_CONFIG, or else $XDG_CONFIG_HOME/ostrel/onewire.json
// ($HOME/.config/ostrel/onewire.json without XDG_CONFIG_HOME), gives
//   {"PortNumber": 1, "PortType": 1, "StateFile": "bench.json"}
// with a relative StateFile taken from the configuration file's folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ostrel::onewire_sim {

struct TPortSetting {
    int16_t PortNumber = 1;
    int16_t PortType = 1;
    std::filesystem::path StateFile;
};

inline constexpr const char* kPortVariable = "OSTREL_ONEWIRE_PORT";
inline constexpr const char* kConfigVariable = "OSTREL_ONEWIRE_CONFIG";

// Read anew at every call, so a changed setting takes effect at the next
// session. Nothing when no setting is found or the configuration file is not
// of the form above.
std::optional<TPortSetting> ReadPortSetting();

} // namespace ostrel::onewire_sim
