#include "common/services/services.h"

#include <iostream>
#include <stdexcept>

#include "common/services/console_services.h"

namespace ostrel {

namespace {
TServiceSet& Current() {
    static TConsoleOperatorMessages messages(std::cerr);
    static TSystemClock clock;
    static TNoBusyCursor cursor;
    static TServiceSet set{&messages, &clock, &cursor, nullptr};
    return set;
}

template <class T> T& Require(T* service, const char* name) {
    if (service == nullptr) {
        throw std::logic_error(std::string("no ") + name + " service is installed");
    }
    return *service;
}
} // namespace

IOperatorMessages& OperatorMessages() { return Require(Current().Messages, "operator messages"); }
IClock& Clock() { return Require(Current().Clock, "clock"); }
IBusyCursor& BusyCursor() { return Require(Current().Cursor, "busy cursor"); }
IWebBrowser& WebBrowser() { return Require(Current().Browser, "web browser"); }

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
}

TScopedServices::~TScopedServices() { Current() = previous_; }

} // namespace ostrel
