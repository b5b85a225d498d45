// The host's options store as a plug-in's parts reach it through the host's
// client: values by server name, section and key. Every call opens a reader
// or a writer for the server, as the host expects. A host that keeps no texts
// gives the default for each read text and ignores each written one.
#pragma once

#include "api/host/client.h"

#include <cstdint>
#include <string>

namespace ostrel {

// Throw EStatusError when the host's store fails.
int32_t ReadHostInteger(IClient& client, const std::string& server, const std::string& section,
                        const std::string& key, int32_t defaultValue);
void WriteHostInteger(IClient& client, const std::string& server, const std::string& section,
                      const std::string& key, int32_t value);
std::string ReadHostText(IClient& client, const std::string& server, const std::string& section,
                         const std::string& key, const std::string& defaultValue);
void WriteHostText(IClient& client, const std::string& server, const std::string& section,
                   const std::string& key, const std::string& value);

} // namespace ostrel
