#include "plugin/services/host_settings.h"

#include "common/host_options.h"

namespace ostrel {

int32_t THostSettings::ReadInteger(const std::string& server, const std::string& section,
                                   const std::string& key, int32_t defaultValue) {
    return ReadHostInteger(client_, server, section, key, defaultValue);
}

void THostSettings::WriteInteger(const std::string& server, const std::string& section,
                                 const std::string& key, int32_t value) {
    WriteHostInteger(client_, server, section, key, value);
}

std::string THostSettings::ReadString(const std::string& server, const std::string& section,
                                      const std::string& key, const std::string& defaultValue) {
    return ReadHostText(client_, server, section, key, defaultValue);
}

void THostSettings::WriteString(const std::string& server, const std::string& section,
                                const std::string& key, const std::string& value) {
    WriteHostText(client_, server, section, key, value);
}

} // namespace ostrel
