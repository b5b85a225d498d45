// The host's one portal sign-in, shared with every plug-in.
#pragma once

#include "common/com/iunknown.h"
#include "common/com/wide_string.h"

#include <cstdint>

namespace ostrel {

class IHostPortal : public IUnknown {
public:
    static constexpr Guid IID = "{224BBD10-C11B-4B5C-A530-BD2B0EA8D760}"_guid;
    virtual HResult GetSignedIn(bool* signedIn) = 0;
    // Prompts for the portal address, user name and password and returns
    // when the attempt is over; callers pass (1, 0, 0).
    virtual HResult SignIn(int32_t mode, int32_t reserved1, int32_t reserved2) = 0;
    // Empty while nobody is signed in.
    virtual HResult GetUserName(WideString* name) = 0;
};

} // namespace ostrel
