// The process-wide set of services, in two layers. The defaults: a process
// starts with console messages, the system clock, a cursor that shows
// nothing, the Linux workstation identity, settings held in memory, no event
// loop to run and no printer settings dialog; the plug-in replaces them with its own while its
// module exists (TScopedDefaultServices). Above them, services installed for a scope
// (TScopedServices: tests' fakes) come first whenever they are there.
#pragma once

#include "common/services/busy_cursor.h"
#include "common/services/clock.h"
#include "common/services/event_loop.h"
#include "common/services/operator_messages.h"
#include "common/services/printer_settings_dialog.h"
#include "common/services/settings.h"
#include "common/services/web_browser.h"
#include "common/services/workstation.h"

namespace ostrel {

struct TServiceSet {
    IOperatorMessages* Messages = nullptr;
    IClock* Clock = nullptr;
    IBusyCursor* Cursor = nullptr;
    IWebBrowser* Browser = nullptr;
    IWorkstation* Workstation = nullptr;
    ISettings* Settings = nullptr;
    IEventLoop* EventLoop = nullptr;
    IPrinterSettingsDialog* PrinterDialog = nullptr;
};

// Accessors throw std::logic_error when the service is not installed.
IOperatorMessages& OperatorMessages();
IClock& Clock();
IBusyCursor& BusyCursor();
IWebBrowser& WebBrowser();
IWorkstation& Workstation();
ISettings& Settings();
IEventLoop& EventLoop();
IPrinterSettingsDialog& PrinterSettingsDialog();

// Installs the non-null members of a set above the defaults for the lifetime
// of the scope and restores the previous installed set afterwards.
class TScopedServices {
public:
    explicit TScopedServices(const TServiceSet& set);
    ~TScopedServices();
    TScopedServices(const TScopedServices&) = delete;
    TScopedServices& operator=(const TScopedServices&) = delete;

private:
    TServiceSet previous_;
};

// Replaces the defaults with the non-null members of a set for the lifetime
// of the scope and restores the previous defaults afterwards. Services
// installed with TScopedServices still come first.
class TScopedDefaultServices {
public:
    explicit TScopedDefaultServices(const TServiceSet& set);
    ~TScopedDefaultServices();
    TScopedDefaultServices(const TScopedDefaultServices&) = delete;
    TScopedDefaultServices& operator=(const TScopedDefaultServices&) = delete;

private:
    TServiceSet previous_;
};

} // namespace ostrel
