// The host workspace of libtressik.so: an output line and the message panel.
#pragma once

#include "common/com/iunknown.h"
#include "common/com/wide_string.h"

#include <cstdint>

namespace ostrel {

class IMessagePanel : public IUnknown {
public:
    static constexpr Guid IID = "{5FA90759-5F12-4249-8D5E-B21BE4327355}"_guid;
    // document, callbackProcess and callbackParameters may be empty; the
    // three trailing values are 0 for a plain message.
    virtual HResult AddMessage(const WideString& messageClass, const WideString& text,
                               const WideString& source, const WideString& document,
                               const WideString& callbackProcess,
                               const WideString& callbackParameters, int32_t imageIndex,
                               int32_t lineNumber, int32_t columnNumber, int32_t flags) = 0;
};

class IWorkspace : public IUnknown {
public:
    static constexpr Guid IID = "{C0A30628-6147-4884-A6BB-8D05AD5C2D81}"_guid;
    // flags: 0.
    virtual HResult OutputLine(const WideString& text, int32_t flags) = 0;
    virtual HResult GetMessagePanel(IMessagePanel** panel) = 0;
};

} // namespace ostrel
