// TComObject: interface discovery along each listed interface's chain of
// bases, the identity of IUnknown, and the object's end with its last
// reference.
#include "common/com/com_object.h"
#include "common/com/com_ptr.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

class IBase : public IUnknown {
public:
    using BaseInterface = IUnknown;
    static constexpr Guid IID = "{0A1B2C3D-0000-4000-8000-000000000001}"_guid;
};

class IDerived : public IBase {
public:
    using BaseInterface = IBase;
    static constexpr Guid IID = "{0A1B2C3D-0000-4000-8000-000000000002}"_guid;
};

class ISecond : public IUnknown {
public:
    static constexpr Guid IID = "{0A1B2C3D-0000-4000-8000-000000000003}"_guid;
};

class IAbsent : public IUnknown {
public:
    static constexpr Guid IID = "{0A1B2C3D-0000-4000-8000-000000000004}"_guid;
};

class TTwoInterfaces : public TComObject<IDerived, ISecond> {
public:
    explicit TTwoInterfaces(int* destroyed) : destroyed_(destroyed) {}

private:
    ~TTwoInterfaces() override { ++*destroyed_; }
    int* destroyed_;
};

TEST(ComObjectTest, QueriesFollowEachInterfacesChainOfBases) {
    int destroyed = 0;
    auto* object = new TTwoInterfaces(&destroyed);
    ComPtr<IDerived> held(object);
    struct TCase {
        const char* Name;
        Guid IID;
        void* Expected;
    };
    const TCase cases[] = {
        {"the derived interface", IDerived::IID, static_cast<IDerived*>(object)},
        {"its base", IBase::IID, static_cast<IBase*>(static_cast<IDerived*>(object))},
        {"IUnknown, through the first interface", IUnknown::IID,
         static_cast<IUnknown*>(static_cast<IDerived*>(object))},
        {"the second interface", ISecond::IID, static_cast<ISecond*>(object)},
        {"an interface not listed", IAbsent::IID, nullptr},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        void* found = reinterpret_cast<void*>(1);
        HResult status = held->QueryInterface(test.IID, &found);
        EXPECT_EQ(status, test.Expected ? S_OK : E_NOINTERFACE);
        EXPECT_EQ(found, test.Expected);
        if (found) {
            static_cast<IUnknown*>(found)->Release();
        }
    }
    EXPECT_EQ(held->QueryInterface(IBase::IID, nullptr), E_POINTER);
    EXPECT_EQ(destroyed, 0);
}

TEST(ComObjectTest, LastReleaseThroughAnyInterfaceDeletesTheObject) {
    int destroyed = 0;
    ComPtr<IDerived> first(new TTwoInterfaces(&destroyed));
    ComPtr<ISecond> second = first.As<ISecond>();
    ASSERT_TRUE(second);
    first = nullptr;
    EXPECT_EQ(destroyed, 0);
    second = nullptr;
    EXPECT_EQ(destroyed, 1);
}

} // namespace
} // namespace ostrel
