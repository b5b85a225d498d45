#include "common/services/services.h"

#include "common/services/console_services.h"
#include "common/services/linux_workstation.h"

#include <iostream>
#include <stdexcept>

namespace ostrel {

namespace {
TServiceSet& Defaults() {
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

TServiceSet& Installed() {
    static TServiceSet set;
    return set;
}

// The installed service when there is one, else the default; throws when
// neither is there.
template <class T> T& Require(T* TServiceSet::*member, const char* name) {
    T* service = Installed().*member != nullptr ? Installed().*member : Defaults().*member;
    if (service == nullptr) {
        throw std::logic_error(std::string("no ") + name + " service is installed");
    }
    return *service;
}

// Replaces the members of target that set gives.
void Overlay(TServiceSet& target, const TServiceSet& set) {
    auto take = [](auto*& into, auto* from) {
        if (from != nullptr) {
            into = from;
        }
    };
    take(target.Messages, set.Messages);
    take(target.Clock, set.Clock);
    take(target.Cursor, set.Cursor);
    take(target.Browser, set.Browser);
    take(target.Workstation, set.Workstation);
    take(target.Settings, set.Settings);
    take(target.EventLoop, set.EventLoop);
    take(target.PrinterDialog, set.PrinterDialog);
}
} // namespace

IOperatorMessages& OperatorMessages() {
    return Require(&TServiceSet::Messages, "operator messages");
}
IClock& Clock() {
    return Require(&TServiceSet::Clock, "clock");
}
IBusyCursor& BusyCursor() {
    return Require(&TServiceSet::Cursor, "busy cursor");
}
IWebBrowser& WebBrowser() {
    return Require(&TServiceSet::Browser, "web browser");
}
IWorkstation& Workstation() {
    return Require(&TServiceSet::Workstation, "workstation");
}
ISettings& Settings() {
    return Require(&TServiceSet::Settings, "settings");
}
IEventLoop& EventLoop() {
    return Require(&TServiceSet::EventLoop, "event loop");
}
IPrinterSettingsDialog& PrinterSettingsDialog() {
    return Require(&TServiceSet::PrinterDialog, "printer settings dialog");
}

TScopedServices::TScopedServices(const TServiceSet& set) : previous_(Installed()) {
    Overlay(Installed(), set);
}

TScopedServices::~TScopedServices() {
    Installed() = previous_;
}

TScopedDefaultServices::TScopedDefaultServices(const TServiceSet& set) : previous_(Defaults()) {
    Overlay(Defaults(), set);
}

TScopedDefaultServices::~TScopedDefaultServices() {
    Defaults() = previous_;
}

} // namespace ostrel
