// The root of every interface: reference counting and interface discovery.
// An interface is an abstract class whose virtual methods are declared in slot
// order; every interface names its identifier as the static member IID.
#pragma once

#include "common/com/guid.h"
#include "common/com/hresult.h"

#include <cstdint>

namespace ostrel {

using namespace ostrel::literals;

class IUnknown {
public:
    static constexpr Guid IID = "{00000000-0000-0000-C000-000000000046}"_guid;

    // Clears *object first; E_NOINTERFACE when the interface is not supported.
    virtual HResult QueryInterface(const Guid& iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

// Reference count shared by implementations: starts at zero, so the first
// reference taken owns the object.
class TRefCount {
public:
    uint32_t Increment() { return ++count_; }
    uint32_t Decrement() { return --count_; }
    uint32_t Value() const { return count_; }

private:
    uint32_t count_ = 0;
};

} // namespace ostrel
