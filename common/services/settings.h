// The host's options store as the plug-in's parts see it: values by server
// name, section and key, surviving restarts in the host. Processes without a
// host keep them in memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace ostrel {

class ISettings {
public:
    virtual ~ISettings() = default;
    virtual int32_t ReadInteger(const std::string& server, const std::string& section,
                                const std::string& key, int32_t defaultValue) = 0;
    virtual void WriteInteger(const std::string& server, const std::string& section,
                              const std::string& key, int32_t value) = 0;
    virtual std::string ReadString(const std::string& server, const std::string& section,
                                   const std::string& key, const std::string& defaultValue) = 0;
    virtual void WriteString(const std::string& server, const std::string& section,
                             const std::string& key, const std::string& value) = 0;
};

// Settings held in memory for the life of the process.
class TMemorySettings : public ISettings {
public:
    int32_t ReadInteger(const std::string& server, const std::string& section,
                        const std::string& key, int32_t defaultValue) override;
    void WriteInteger(const std::string& server, const std::string& section, const std::string& key,
                      int32_t value) override;
    std::string ReadString(const std::string& server, const std::string& section,
                           const std::string& key, const std::string& defaultValue) override;
    void WriteString(const std::string& server, const std::string& section, const std::string& key,
                     const std::string& value) override;

private:
    using TKey = std::tuple<std::string, std::string, std::string>;
    std::map<TKey, std::string> values_;
};

} // namespace ostrel
