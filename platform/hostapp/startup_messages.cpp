#include "platform/hostapp/startup_messages.h"

namespace ostrel {

namespace {
std::function<void(const QString&)>& Sink() {
    static std::function<void(const QString&)> sink;
    return sink;
}
} // namespace

void SetStartupMessageSink(std::function<void(const QString&)> sink) {
    Sink() = std::move(sink);
}

void ShowStartupMessage(const QString& text) {
    if (Sink()) {
        Sink()(text);
    }
}

} // namespace ostrel
