// TComObject: reference counting and interface discovery for a class that
// implements the listed interfaces. An interface that extends another names
// it as BaseInterface, so a query for the base finds it too. The object
// deletes itself when its last reference goes.
#pragma once

#include "common/com/interface_chain.h"
#include "common/com/iunknown.h"

#include <cstdint>

namespace ostrel {

namespace com_detail {
template <class First, class...> struct FirstOf { using Type = First; };
} // namespace com_detail

template <class... Interfaces> class TComObject : public Interfaces... {
public:
    TComObject() = default;
    TComObject(const TComObject&) = delete;
    TComObject& operator=(const TComObject&) = delete;

    HResult QueryInterface(const Guid& iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (iid == IUnknown::IID) {
            using Primary = typename com_detail::FirstOf<Interfaces...>::Type;
            *object = static_cast<IUnknown*>(static_cast<Primary*>(this));
        } else if (!(FindInterfaceInChain<Interfaces>(static_cast<Interfaces*>(this), iid,
                                                      object) ||
                     ...)) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return refCount_.Increment(); }
    uint32_t Release() override {
        uint32_t count = refCount_.Decrement();
        if (count == 0) {
            delete this;
        }
        return count;
    }

protected:
    virtual ~TComObject() = default;

private:
    TRefCount refCount_;
};

} // namespace ostrel
