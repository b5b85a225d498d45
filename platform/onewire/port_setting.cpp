#include "platform/onewire/port_setting.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace ostrel::onewire_sim {

namespace {
std::optional<std::filesystem::path> ConfigFile() {
    if (const char* named = std::getenv(kConfigVariable); named && *named) {
        return std::filesystem::path(named);
    }
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        return std::filesystem::path(config) / "ostrel" / "onewire.json";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".config" / "ostrel" / "onewire.json";
    }
    return std::nullopt;
}

std::optional<TPortSetting> ReadConfigFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        return std::nullopt;
    }
    nlohmann::json config = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (!config.is_object() || !config.contains("StateFile") || !config["StateFile"].is_string()) {
        return std::nullopt;
    }
    TPortSetting setting;
    try {
        setting.PortNumber = config.value<int16_t>("PortNumber", 1);
        setting.PortType = config.value<int16_t>("PortType", 1);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    std::filesystem::path state = config["StateFile"].get<std::string>();
    setting.StateFile = state.is_absolute() ? state : file.parent_path() / state;
    return setting;
}
} // namespace

std::optional<TPortSetting> ReadPortSetting() {
    if (const char* port = std::getenv(kPortVariable); port && *port) {
        return TPortSetting{1, 1, port};
    }
    std::optional<std::filesystem::path> file = ConfigFile();
    return file ? ReadConfigFile(*file) : std::nullopt;
}

} // namespace ostrel::onewire_sim
