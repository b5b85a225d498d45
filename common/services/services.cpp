#include "common/services/services.h"

#include "common/services/console_services.h"
#include "common/services/linux_workstation.h"

#include <iostream>
#include <stdexcept>

namespace ostrel {

namespace {
TServiceSet& Current() {
    static TConsoleOperatorMessages messages(std::cerr);
    static TSystemClock clock;
    static TNoBusyCursor cursor;
    static TLinuxWorkstation workstation;
    static TMemorySettings settings;
    static TNoEventLoop eventLoop;
    static TServiceSet set{&messages,    &clock,    &cursor,   nullptr,
                           &workstation, &settings, &eventLoop};
    return set;
}

template <class T> T& Require(T* service, const char* name) {
    if (service == nullptr) {
        throw std::logic_error(std::string("no ") + name + " service is installed");
    }
    return *service;
}
} // namespace

IOperatorMessages& OperatorMessages() {
    return Require(Current().Messages, "operator messages");
}
IClock& Clock() {
    return Require(Current().Clock, "clock");
}
IBusyCursor& BusyCursor() {
    return Require(Current().Cursor, "busy cursor");
}
IWebBrowser& WebBrowser() {
    return Require(Current().Browser, "web browser");
}
IWorkstation& Workstation() {
    return Require(Current().Workstation, "workstation");
}

ISettings& Settings() {
    return Require(Current().Settings, "settings");
}
IEventLoop& EventLoop() {
    return Require(Current().EventLoop, "event loop");
}
IPrinterSettingsDialog& PrinterSettingsDialog() {
    return Require(Current().PrinterDialog, "printer settings dialog");
}

TScopedServices::TScopedServices(const TServiceSet& set) : previous_(Current()) {
    TServiceSet& current = Current();
    if (set.Messages) {
        current.Messages = set.Messages;
    }
    if (set.Clock) {
        current.Clock = set.Clock;
    }
    if (set.Cursor) {
        current.Cursor = set.Cursor;
    }
    if (set.Browser) {
        current.Browser = set.Browser;
    }
    if (set.Workstation) {
        current.Workstation = set.Workstation;
    }
    if (set.Settings) {
        current.Settings = set.Settings;
    }
    if (set.EventLoop) {
        current.EventLoop = set.EventLoop;
    }
    if (set.PrinterDialog) {
        current.PrinterDialog = set.PrinterDialog;
    }
}

TScopedServices::~TScopedServices() {
    Current() = previous_;
}

} // namespace ostrel
