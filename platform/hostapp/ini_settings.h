// TIniSettings: the settings service of the host process over its INI
// options store, so that the plug-in's parts read and write the same values
// the host's options store keeps.
#pragma once

#include "common/services/settings.h"
#include "platform/hostapp/ini_options_store.h"

namespace ostrel {

class TIniSettings : public ISettings {
public:
    explicit TIniSettings(TIniOptionsStore& store) : store_(store) {}

    int32_t ReadInteger(const std::string& server, const std::string& section,
                        const std::string& key, int32_t defaultValue) override;
    void WriteInteger(const std::string& server, const std::string& section, const std::string& key,
                      int32_t value) override;
    std::string ReadString(const std::string& server, const std::string& section,
                           const std::string& key, const std::string& defaultValue) override;
    void WriteString(const std::string& server, const std::string& section, const std::string& key,
                     const std::string& value) override;

private:
    TIniOptionsStore& store_;
};

} // namespace ostrel
