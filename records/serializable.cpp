#include "records/serializable.h"

#include "records/serializer.h"

#include <stdexcept>

namespace ostrel {

bool TSerializableClass::InheritsFrom(const TSerializableClass& base) const {
    for (const TSerializableClass* cls = this; cls != nullptr; cls = cls->Parent) {
        if (cls == &base) {
            return true;
        }
    }
    return false;
}

TSerializable* TSerializableClass::Create() const {
    if (Construct == nullptr) {
        throw std::logic_error("cannot construct abstract class " + std::string(Name));
    }
    TSerializable* object = Construct();
    try {
        object->Initialize();
    } catch (...) {
        object->Free();
        throw;
    }
    return object;
}

const TSerializableClass& TSerializable::StaticClass() {
    static const TSerializableClass kClass{"TSerializable", nullptr,
                                           &ConstructSerializable<TSerializable>};
    return kClass;
}

const TSerializableClass& TSerializable::ClassType() const {
    return StaticClass();
}

HResult TSerializable::QueryInterface(const Guid& iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (iid == IUnknown::IID) {
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

uint32_t TSerializable::AddRef() {
    return refs_.Increment();
}

uint32_t TSerializable::Release() {
    uint32_t left = refs_.Decrement();
    if (left == 0) {
        Free();
    }
    return left;
}

void TSerializable::WriteTo(TSerializer&) {}

void TSerializable::ReadFrom(TSerializer&) {}

std::string TSerializable::DefaultElementName() const {
    return "XML" + ClassName();
}

void TSerializable::SetOnDestroy(TNotifyEvent handler) {
    onDestroy_ = handler ? std::make_unique<TNotifyEvent>(std::move(handler)) : nullptr;
}

void TSerializable::Free() {
    Finalize();
    if (onDestroy_) {
        (*onDestroy_)(this);
    }
    delete this;
}

} // namespace ostrel
