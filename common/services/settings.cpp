#include "common/services/settings.h"

#include <charconv>

namespace ostrel {

int32_t TMemorySettings::ReadInteger(const std::string& server, const std::string& section,
                                     const std::string& key, int32_t defaultValue) {
    auto it = values_.find({server, section, key});
    if (it == values_.end()) {
        return defaultValue;
    }
    int32_t value = 0;
    const std::string& text = it->second;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : defaultValue;
}

void TMemorySettings::WriteInteger(const std::string& server, const std::string& section,
                                   const std::string& key, int32_t value) {
    values_[{server, section, key}] = std::to_string(value);
}

std::string TMemorySettings::ReadString(const std::string& server, const std::string& section,
                                        const std::string& key, const std::string& defaultValue) {
    auto it = values_.find({server, section, key});
    return it == values_.end() ? defaultValue : it->second;
}

void TMemorySettings::WriteString(const std::string& server, const std::string& section,
                                  const std::string& key, const std::string& value) {
    values_[{server, section, key}] = value;
}

} // namespace ostrel
