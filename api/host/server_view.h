// IServerView: a plug-in form that the host embeds in a window of its own.
#pragma once

#include "api/host/window_handle.h"
#include "common/com/iunknown.h"
#include "common/com/wide_string.h"

#include <cstdint>

namespace ostrel {

class IServerView : public IUnknown {
public:
    static constexpr Guid IID = "{F480E6A0-CCB2-447A-9CD3-BB3836BBF824}"_guid;

    virtual HResult GetViewName(WideString* name) = 0;
    virtual HResult GetCaption(WideString* caption) = 0;
    virtual HResult GetWindowHandle(TWindowHandle* handle) = 0;
    virtual HResult GetBounds(int32_t* left, int32_t* top, int32_t* width, int32_t* height) = 0;
    // Shows the form without border inside parent, filling it. Null
    // withdraws it: the form's own window is destroyed and the form hidden.
    virtual HResult SetParentWindow(TWindowHandle parent) = 0;
    virtual HResult Show() = 0;
    virtual HResult Hide() = 0;
    virtual HResult SetFocus() = 0;
};

} // namespace ostrel
