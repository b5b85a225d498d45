// The record base class TSerializable, class references and the record
// constructor. A record is reference-counted (the count starts at zero, so the
// first interface reference owns it) and can also be owned directly and
// destroyed with Free.
#pragma once

#include "common/com/iunknown.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace ostrel {

class TSerializable;
class TSerializer;

// A class reference: the class name, its base class and how to construct an
// instance. Abstract classes have no constructor.
struct TSerializableClass {
    std::string_view Name;
    const TSerializableClass* Parent = nullptr;
    TSerializable* (*Construct)() = nullptr;

    // True for this class itself and every class derived from `base`.
    bool InheritsFrom(const TSerializableClass& base) const;
    // The record constructor: a new instance with Initialize already run,
    // reference count 0. Throws std::logic_error for an abstract class.
    TSerializable* Create() const;
};

template <class T> TSerializable* ConstructSerializable() {
    return new T();
}

// Declares the class reference of a record class; put it first in the class
// body. Classes that cannot be constructed without arguments use the
// ABSTRACT form.
#define OSTREL_SERIALIZABLE_CLASS(Self, Base)                                                      \
public:                                                                                            \
    static const ::ostrel::TSerializableClass& StaticClass() {                                     \
        static const ::ostrel::TSerializableClass kClass{#Self, &Base::StaticClass(),              \
                                                         &::ostrel::ConstructSerializable<Self>};  \
        return kClass;                                                                             \
    }                                                                                              \
    const ::ostrel::TSerializableClass& ClassType() const override {                               \
        return StaticClass();                                                                      \
    }

#define OSTREL_ABSTRACT_SERIALIZABLE_CLASS(Self, Base)                                             \
public:                                                                                            \
    static const ::ostrel::TSerializableClass& StaticClass() {                                     \
        static const ::ostrel::TSerializableClass kClass{#Self, &Base::StaticClass(), nullptr};    \
        return kClass;                                                                             \
    }                                                                                              \
    const ::ostrel::TSerializableClass& ClassType() const override {                               \
        return StaticClass();                                                                      \
    }

class TSerializable : public IUnknown {
public:
    static const TSerializableClass& StaticClass();
    virtual const TSerializableClass& ClassType() const;

    // IUnknown. The base answers IUnknown only; record classes add theirs.
    HResult QueryInterface(const Guid& iid, void** object) override;
    uint32_t AddRef() override;
    // Destroys the record (as Free) when the last reference goes.
    uint32_t Release() override;

    // Called by the record constructor before anything else; records that own
    // lists create them here.
    virtual void Initialize() {}
    // Called first on destruction; records free what Initialize created.
    virtual void Finalize() {}
    // Write and read every field; a subclass calls its base class first.
    virtual void WriteTo(TSerializer& serializer);
    virtual void ReadFrom(TSerializer& serializer);
    // "XML" followed by the class name.
    virtual std::string DefaultElementName() const;

    // The notification fired during destruction, after Finalize; an empty
    // function clears it. Kept out of line: most records never have one, and
    // element trees hold millions of records.
    using TNotifyEvent = std::function<void(TSerializable* sender)>;
    void SetOnDestroy(TNotifyEvent handler);
    bool HasOnDestroy() const { return onDestroy_ != nullptr; }

    // Destroys now, whatever the reference count: Finalize, OnDestroy, delete.
    void Free();

    uint32_t RefCount() const { return refs_.Value(); }
    std::string ClassName() const { return std::string(ClassType().Name); }

    TSerializable() = default;
    TSerializable(const TSerializable&) = delete;
    TSerializable& operator=(const TSerializable&) = delete;

protected:
    // Records are destroyed through Free or Release, never on the stack.
    virtual ~TSerializable() = default;

private:
    TRefCount refs_;
    std::unique_ptr<TNotifyEvent> onDestroy_;
};

// The record constructor for a class known at compile time: new, then
// Initialize.
template <class T, class... Args> T* CreateSerializable(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    try {
        object->Initialize();
    } catch (...) {
        object->Free();
        throw;
    }
    return object;
}

// Direct ownership of a record outside reference counting.
struct TFreeDeleter {
    void operator()(TSerializable* object) const {
        if (object) {
            object->Free();
        }
    }
};
template <class T> using TOwned = std::unique_ptr<T, TFreeDeleter>;

template <class T, class... Args> TOwned<T> MakeOwned(Args&&... args) {
    return TOwned<T>(CreateSerializable<T>(std::forward<Args>(args)...));
}

} // namespace ostrel
