// IPreferencesPage: one page of a module in the host's Preferences dialog.
// The same object is an IServerView, so the host embeds it like a view.
#pragma once

#include "common/com/iunknown.h"

#include <cstdint>

namespace ostrel {

class IPreferencesPage : public IUnknown {
public:
    static constexpr Guid IID = "{A3485CBA-742A-4E23-A4FC-DDE1923F7069}"_guid;

    virtual HResult GetModified(bool* modified) = 0;
    virtual HResult SetModified(bool modified) = 0;
    virtual HResult Save() = 0;
    virtual HResult Load() = 0;
    // -1: the page has no help topic.
    virtual HResult GetHelpContext(int32_t* context) = 0;
    // Writes the defaults to the store; the controls keep their values.
    virtual HResult RestoreDefaults() = 0;
    virtual HResult PageActivated() = 0;
};

} // namespace ostrel
