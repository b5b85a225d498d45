#include "platform/hostapp/ini_settings.h"

namespace ostrel {

namespace {
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
} // namespace

int32_t TIniSettings::ReadInteger(const std::string& server, const std::string& section,
                                  const std::string& key, int32_t defaultValue) {
    return store_.ReadInteger(Q(server), Q(section), Q(key), defaultValue);
}

void TIniSettings::WriteInteger(const std::string& server, const std::string& section,
                                const std::string& key, int32_t value) {
    store_.WriteInteger(Q(server), Q(section), Q(key), value);
}

std::string TIniSettings::ReadString(const std::string& server, const std::string& section,
                                     const std::string& key, const std::string& defaultValue) {
    return store_.ReadString(Q(server), Q(section), Q(key), Q(defaultValue)).toStdString();
}

void TIniSettings::WriteString(const std::string& server, const std::string& section,
                               const std::string& key, const std::string& value) {
    store_.WriteString(Q(server), Q(section), Q(key), Q(value));
}

} // namespace ostrel
