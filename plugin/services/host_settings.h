// THostSettings: the settings service of the plug-in, kept in the host's
// options store through the host's client, so that the plug-in's parts read
// and write the values the host keeps. Texts go through the host's text
// options where it has them; otherwise a read text is its default and a
// written one is dropped.
#pragma once

#include "api/host/client.h"
#include "common/services/settings.h"

namespace ostrel {

class THostSettings : public ISettings {
public:
    // The client must outlive the settings.
    explicit THostSettings(IClient& client) : client_(client) {}

    int32_t ReadInteger(const std::string& server, const std::string& section,
                        const std::string& key, int32_t defaultValue) override;
    void WriteInteger(const std::string& server, const std::string& section, const std::string& key,
                      int32_t value) override;
    std::string ReadString(const std::string& server, const std::string& section,
                           const std::string& key, const std::string& defaultValue) override;
    void WriteString(const std::string& server, const std::string& section, const std::string& key,
                     const std::string& value) override;

private:
    IClient& client_;
};

} // namespace ostrel
