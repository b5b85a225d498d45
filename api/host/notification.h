// Host notifications. Every notification is an INotification; what it says
// is found by asking it for one of the code interfaces below.
#pragma once

#include "common/com/iunknown.h"
#include "common/com/wide_string.h"

#include <cstdint>

namespace ostrel {

class IServerDocument;

class INotification : public IUnknown {
public:
    static constexpr Guid IID = "{D4B043E5-AB13-46F4-8224-5561D04EC23A}"_guid;
};

// Changes of the portal sign-in state.
class IPortalNotification : public IUnknown {
public:
    static constexpr Guid IID = "{D802A993-1DE1-4737-8E44-0FFF7A2FCE81}"_guid;
    virtual HResult GetCode(int32_t* code) = 0;
};

inline constexpr int32_t kPortalSignedIn = 0;
inline constexpr int32_t kPortalSignedOut = 1;

// Application-wide events.
class ISystemNotification : public IUnknown {
public:
    static constexpr Guid IID = "{B307F273-F4D7-4CA8-8118-C4A50255A271}"_guid;
    virtual HResult GetCode(int32_t* code) = 0;
};

// The process's random number generator is due to be reseeded.
inline constexpr int32_t kSystemRandomReseed = 6;

// Events of one document: a code, the document and two texts whose meaning
// depends on the code.
class IDocumentNotification : public IUnknown {
public:
    static constexpr Guid IID = "{85857F06-B665-4EA4-915E-752F027C32B2}"_guid;
    virtual HResult GetCode(int32_t* code) = 0;
    virtual HResult GetDocument(IServerDocument** document) = 0;
    virtual HResult GetFirstText(WideString* text) = 0;
    virtual HResult GetSecondText(WideString* text) = 0;
};

// The host has destroyed the document.
inline constexpr int32_t kDocumentDestroyed = 8;
// The lock state of the document's file has changed.
inline constexpr int32_t kDocumentLockChanged = 300;

} // namespace ostrel
