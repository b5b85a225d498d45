// TServerLibrary: a server library loaded by name, the way the host loads
// every server: lib<name in lower case>.so from the install's library folder,
// then ServerFactory called with the host's client. A loaded library stays
// loaded until the process ends, since the Qt types it registered must not
// go before Qt does.
#pragma once

#include "api/host/entry_points.h"
#include "api/host/server_module.h"
#include "common/com/com_ptr.h"

#include <memory>
#include <string>

namespace ostrel {

class TServerLibrary {
public:
    // "lib" + the name in lower case + ".so".
    static std::string FileName(const std::string& serverName);
    // Throws std::runtime_error with the loader's reason when the library
    // or its ServerFactory cannot be found.
    static std::unique_ptr<TServerLibrary> Load(const std::string& folder,
                                                const std::string& serverName);

    const std::string& Path() const { return path_; }
    // Throws EStatusError when ServerFactory fails.
    ComPtr<IServerModule> CreateModule(IClient* client) const;

private:
    TServerLibrary(std::string path, TServerFactory factory);
    std::string path_;
    TServerFactory factory_;
};

} // namespace ostrel
