// Record life cycle, lists and the registry of record classes.
#include "records/registry.h"
#include "records/serializable_list.h"
#include "records/serializer.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

std::vector<std::string>* gEvents = nullptr;

class TTracedRecord : public TSerializable {
    OSTREL_SERIALIZABLE_CLASS(TTracedRecord, TSerializable)
public:
    void Initialize() override {
        if (gEvents) {
            gEvents->push_back("Initialize");
        }
    }
    void Finalize() override {
        if (gEvents) {
            gEvents->push_back("Finalize");
        }
    }
};

class TDerivedRecord : public TTracedRecord {
    OSTREL_SERIALIZABLE_CLASS(TDerivedRecord, TTracedRecord)
};

class TOtherRecord : public TSerializable {
    OSTREL_SERIALIZABLE_CLASS(TOtherRecord, TSerializable)
};

struct EventsScope {
    std::vector<std::string> events;
    EventsScope() { gEvents = &events; }
    ~EventsScope() { gEvents = nullptr; }
};

TEST(SerializableTest, LifeCycleRunsInitializeThenFinalizeThenOnDestroy) {
    EventsScope scope;
    TSerializable* record = TTracedRecord::StaticClass().Create();
    record->SetOnDestroy([&](TSerializable* sender) {
        EXPECT_EQ(sender, record);
        scope.events.push_back("OnDestroy");
    });
    EXPECT_EQ(record->RefCount(), 0u);
    record->AddRef();
    record->Release();
    EXPECT_EQ(scope.events, (std::vector<std::string>{"Initialize", "Finalize", "OnDestroy"}));
}

TEST(SerializableTest, DefaultElementNameAndClassReferences) {
    TOwned<TSerializable> base = MakeOwned<TSerializable>();
    EXPECT_EQ(base->DefaultElementName(), "XMLTSerializable");
    TOwned<TDerivedRecord> derived = MakeOwned<TDerivedRecord>();
    EXPECT_EQ(derived->DefaultElementName(), "XMLTDerivedRecord");
    EXPECT_TRUE(TDerivedRecord::StaticClass().InheritsFrom(TTracedRecord::StaticClass()));
    EXPECT_TRUE(TDerivedRecord::StaticClass().InheritsFrom(TSerializable::StaticClass()));
    EXPECT_FALSE(TTracedRecord::StaticClass().InheritsFrom(TDerivedRecord::StaticClass()));
}

TEST(SerializableListTest, OwningListFreesEntriesNonOwningDoesNot) {
    EventsScope scope;
    {
        TOwned<TSerializableList> owning(
            TSerializableList::CreateForClass(TTracedRecord::StaticClass(), /*ownsItems=*/true));
        owning->AddNew();
        owning->AddNew();
        EXPECT_EQ(owning->Count(), 2);
    }
    EXPECT_EQ(std::count(scope.events.begin(), scope.events.end(), "Finalize"), 2);

    scope.events.clear();
    TSerializable* kept = TTracedRecord::StaticClass().Create();
    {
        TOwned<TSerializableList> borrowing(
            TSerializableList::CreateForClass(TTracedRecord::StaticClass(), /*ownsItems=*/false));
        borrowing->Add(kept);
        borrowing->ClearFreeingItems();
        EXPECT_EQ(borrowing->Count(), 0);
        EXPECT_FALSE(borrowing->OwnsItems);
    }
    // ClearFreeingItems freed the entry even though the list does not own it.
    EXPECT_EQ(std::count(scope.events.begin(), scope.events.end(), "Finalize"), 1);
}

TEST(SerializableListTest, IndexesOutsideTheListAreHarmless) {
    TOwned<TSerializableList> list(
        TSerializableList::CreateForClass(TOtherRecord::StaticClass(), true));
    TSerializable* first = list->AddNew();
    EXPECT_EQ(list->ItemPointer(-1), nullptr);
    EXPECT_EQ(list->ItemPointer(1), nullptr);
    EXPECT_EQ(*list->ItemPointer(0), first);
    EXPECT_EQ(list->Items(3), nullptr);
    list->Delete(5);
    EXPECT_EQ(list->Count(), 1);
    list->Delete(0);
    EXPECT_EQ(list->Count(), 0);
    first->Free();
    list->ItemClass = nullptr;
    EXPECT_EQ(list->AddNew(), nullptr);
}

TEST(RegistryTest, LookupsByExactNameAndBaseClass) {
    RegisterSerializable("Test_Traced", TTracedRecord::StaticClass());
    RegisterSerializable("Test_Derived", TDerivedRecord::StaticClass());
    RegisterSerializable("Test_Derived", TOtherRecord::StaticClass());
    RegisterSerializable("Test_Other", TOtherRecord::StaticClass());

    const auto& base = TTracedRecord::StaticClass();
    EXPECT_EQ(&FindSerializableClass("Test_Derived", base), &TDerivedRecord::StaticClass());
    EXPECT_EQ(&FindSerializableClass("test_derived", base), &base);
    EXPECT_EQ(&FindSerializableClass("Test_Other", base), &base);
    EXPECT_EQ(&FindSerializableClass("Nothing", base), &base);
    EXPECT_EQ(&FindSerializableClass("Test_Other", TSerializable::StaticClass()),
              &TOtherRecord::StaticClass());

    TOwned<TDerivedRecord> derived = MakeOwned<TDerivedRecord>();
    EXPECT_EQ(GetSerializableName(derived.get()), "Test_Derived");
    TOwned<TOtherRecord> other = MakeOwned<TOtherRecord>();
    EXPECT_EQ(GetSerializableName(other.get()), "Test_Derived");
    EXPECT_EQ(GetSerializableName(nullptr), "");
    TOwned<TSerializable> plain = MakeOwned<TSerializable>();
    EXPECT_EQ(GetSerializableName(plain.get()), "");
}

} // namespace
} // namespace ostrel
