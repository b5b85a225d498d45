// The program's export through which plug-ins pass start-up messages.
#include "api/host/entry_points.h"
#include "platform/hostapp/startup_messages.h"

extern "C" __attribute__((visibility("default"))) void
ClientAPI_AddStartupMessage(const char16_t* text) {
    try {
        ostrel::ShowStartupMessage(text ? QString::fromUtf16(text) : QString());
    } catch (...) {
        // A message that cannot be shown is dropped; nothing crosses back
        // into the plug-in.
    }
}
