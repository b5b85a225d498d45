// TPluginServices: the services the plug-in brings with it, so that it works
// in any host: message boxes over the host's main window, Qt timers and
// waits, the override cursor, the desktop's web browser, the Qt event loop,
// and settings kept in the host's options store. They replace the process's
// defaults while the object lives (the module's lifetime); services that
// tests install still come first.
#pragma once

#include "api/host/client.h"

#include <memory>

class QWidget;

namespace ostrel {

class TPluginServices {
public:
    // Without a client the settings stay the process's own.
    TPluginServices(IClient* client, QWidget* owner);
    ~TPluginServices();
    TPluginServices(const TPluginServices&) = delete;
    TPluginServices& operator=(const TPluginServices&) = delete;

private:
    struct TParts;
    std::unique_ptr<TParts> parts_;
};

} // namespace ostrel
