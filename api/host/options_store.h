// The host's options store: integers by server name, section and key. Values
// written survive restarts of the host.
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

} // namespace ostrel
