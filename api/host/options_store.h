// The host's options store: integers (and, where the host keeps them, texts)
// by server name, section and key. Values written survive restarts of the
// host.
#pragma once

#include "common/com/iunknown.h"
#include "common/com/wide_string.h"

#include <cstdint>

namespace ostrel {

class IOptionsReader : public IUnknown {
public:
    static constexpr Guid IID = "{095884AC-4EB3-48A5-A5C0-EEB826A456E5}"_guid;
    // defaultValue when the key is absent or not an integer.
    virtual HResult ReadInteger(const WideString& section, const WideString& key,
                                int32_t defaultValue, int32_t* value) = 0;
};

class IOptionsWriter : public IUnknown {
public:
    static constexpr Guid IID = "{14F8C621-F218-412D-8212-EAB762F08119}"_guid;
    virtual HResult WriteInteger(const WideString& section, const WideString& key,
                                 int32_t value) = 0;
};

// Texts beside the integers, for a host that keeps them: asked of the
// options reader and writer with QueryInterface. A plug-in does without them
// (reads the default, writes nothing) when the host offers none.
class IOptionsTextReader : public IUnknown {
public:
    static constexpr Guid IID = "{6D89EA74-6723-4360-A200-8A84B7C07DBF}"_guid;
    // defaultValue when the key is absent.
    virtual HResult ReadText(const WideString& section, const WideString& key,
                             const WideString& defaultValue, WideString* value) = 0;
};

class IOptionsTextWriter : public IUnknown {
public:
    static constexpr Guid IID = "{FB632A9A-8152-41F3-9FA8-CC3801978DD6}"_guid;
    virtual HResult WriteText(const WideString& section, const WideString& key,
                              const WideString& value) = 0;
};

} // namespace ostrel
