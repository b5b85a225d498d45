// Generates record interfaces and record classes from field tables.
//
// A field table is a macro taking a callback F, with one line per field:
//     F(Name, Kind, "xml type")
// where Kind is TTextField, TIntegerField, TBooleanField, TDateTimeField or
// an enumeration type. A list table takes a callback L, one line per list:
//     L(Name, IEntry, "EntryRegisteredName", TEntry)
//
// An interface declares, after its base interface's methods: one setter per
// field in table order, one getter per field, then per kind of list method
// (count, get, clear, add, delete) one method per list in table order. The
// Itanium ABI lays the vtable out in declaration order, so this is the slot
// order other modules call through.
#pragma once

#include "records/field_traits.h"
#include "records/portal_record.h"

#define OSTREL_NO_FIELDS(F)
#define OSTREL_NO_LISTS(L)

// ---- interfaces ----

#define OSTREL_I_SETTER(Name, Kind, XmlType)                                                       \
    virtual ::ostrel::HResult Set##Name(::ostrel::TFieldTraits<Kind>::In value) = 0;
#define OSTREL_I_GETTER(Name, Kind, XmlType)                                                       \
    virtual ::ostrel::HResult Get##Name(::ostrel::TFieldTraits<Kind>::Out* value) = 0;
#define OSTREL_I_COUNT(List, IEntry, EntryName, TEntry)                                            \
    virtual ::ostrel::HResult List##Count(int32_t* count) = 0;
#define OSTREL_I_GET(List, IEntry, EntryName, TEntry)                                              \
    virtual ::ostrel::HResult Get##List##Item(int32_t index, IEntry** item) = 0;
#define OSTREL_I_CLEAR(List, IEntry, EntryName, TEntry) virtual ::ostrel::HResult Clear##List() = 0;
#define OSTREL_I_ADD(List, IEntry, EntryName, TEntry)                                              \
    virtual ::ostrel::HResult Add##List##Item(IEntry* item) = 0;
#define OSTREL_I_DELETE(List, IEntry, EntryName, TEntry)                                           \
    virtual ::ostrel::HResult Delete##List##Item(int32_t index) = 0;

#define OSTREL_RECORD_INTERFACE(IName, IBase, GuidText, FIELDS, LISTS)                             \
    class IName : public IBase {                                                                   \
    public:                                                                                        \
        using BaseInterface = IBase;                                                               \
        static constexpr ::ostrel::Guid IID = ::ostrel::Guid::FromLiteral(GuidText);               \
        FIELDS(OSTREL_I_SETTER)                                                                    \
        FIELDS(OSTREL_I_GETTER)                                                                    \
        LISTS(OSTREL_I_COUNT)                                                                      \
        LISTS(OSTREL_I_GET)                                                                        \
        LISTS(OSTREL_I_CLEAR)                                                                      \
        LISTS(OSTREL_I_ADD)                                                                        \
        LISTS(OSTREL_I_DELETE)                                                                     \
    };

// ---- classes: declarations (header) ----

#define OSTREL_C_MEMBER(Name, Kind, XmlType) ::ostrel::TFieldTraits<Kind>::Stored Name##_{};
#define OSTREL_C_LIST_MEMBER(List, IEntry, EntryName, TEntry) ::ostrel::TInterfaceList List##_;
#define OSTREL_C_LIST_ONE(List, IEntry, EntryName, TEntry) +1
#define OSTREL_C_SETTER(Name, Kind, XmlType)                                                       \
    ::ostrel::HResult Set##Name(::ostrel::TFieldTraits<Kind>::In value) override {                 \
        return ::ostrel::GuardCall([&] { Name##_ = value; });                                      \
    }
#define OSTREL_C_GETTER(Name, Kind, XmlType)                                                       \
    ::ostrel::HResult Get##Name(::ostrel::TFieldTraits<Kind>::Out* value) override {               \
        return ::ostrel::GuardCall([&] {                                                           \
            ::ostrel::RequirePointer(value);                                                       \
            *value = {};                                                                           \
            *value = Name##_;                                                                      \
        });                                                                                        \
    }
#define OSTREL_C_COUNT(List, IEntry, EntryName, TEntry)                                            \
    ::ostrel::HResult List##Count(int32_t* count) override {                                       \
        return ::ostrel::GuardCall([&] {                                                           \
            ::ostrel::RequirePointer(count);                                                       \
            *count = 0;                                                                            \
            *count = List##_.Count();                                                              \
        });                                                                                        \
    }
#define OSTREL_C_GET(List, IEntry, EntryName, TEntry)                                              \
    ::ostrel::HResult Get##List##Item(int32_t index, IEntry** item) override {                     \
        return ::ostrel::GuardCall([&] { ::ostrel::GetListEntry(List##_, index, item); });         \
    }
#define OSTREL_C_CLEAR(List, IEntry, EntryName, TEntry)                                            \
    ::ostrel::HResult Clear##List() override {                                                     \
        return ::ostrel::GuardCall([&] { List##_.Clear(); });                                      \
    }
#define OSTREL_C_ADD(List, IEntry, EntryName, TEntry)                                              \
    ::ostrel::HResult Add##List##Item(IEntry* item) override {                                     \
        return ::ostrel::GuardCall([&] {                                                           \
            ::ostrel::RequirePointer(item);                                                        \
            List##_.Add(item);                                                                     \
        });                                                                                        \
    }
#define OSTREL_C_DELETE(List, IEntry, EntryName, TEntry)                                           \
    ::ostrel::HResult Delete##List##Item(int32_t index) override {                                 \
        return ::ostrel::GuardCall([&] { List##_.Delete(index); });                                \
    }

// Declares the record class TName implementing IName. Parent is the class it
// derives from in the record class hierarchy (for registry lookups); BASE are
// the fields of the base interface, FIELDS and LISTS its own.
#define OSTREL_RECORD_CLASS(TName, IName, Parent, BASE, FIELDS, LISTS)                             \
    class TName : public ::ostrel::TPortalRecord<IName> {                                          \
    public:                                                                                        \
        /* Lists of other records: a record without any holds no record. */                        \
        static constexpr int kListCount = 0 LISTS(OSTREL_C_LIST_ONE);                              \
        static const ::ostrel::TSerializableClass& StaticClass();                                  \
        const ::ostrel::TSerializableClass& ClassType() const override;                            \
        void WriteTo(::ostrel::TSerializer& serializer) override;                                  \
        void ReadFrom(::ostrel::TSerializer& serializer) override;                                 \
        ::ostrel::HResult CreateBlank(::ostrel::IPortalObject** blank) override;                   \
        ::ostrel::HResult AssignTo(::ostrel::IPortalObject* target) override;                      \
        BASE(OSTREL_C_SETTER)                                                                      \
        FIELDS(OSTREL_C_SETTER)                                                                    \
        BASE(OSTREL_C_GETTER)                                                                      \
        FIELDS(OSTREL_C_GETTER)                                                                    \
        LISTS(OSTREL_C_COUNT)                                                                      \
        LISTS(OSTREL_C_GET)                                                                        \
        LISTS(OSTREL_C_CLEAR)                                                                      \
        LISTS(OSTREL_C_ADD)                                                                        \
        LISTS(OSTREL_C_DELETE)                                                                     \
                                                                                                   \
    private:                                                                                       \
        BASE(OSTREL_C_MEMBER)                                                                      \
        FIELDS(OSTREL_C_MEMBER)                                                                    \
        LISTS(OSTREL_C_LIST_MEMBER)                                                                \
    };

// ---- classes: definitions (one .cpp) ----

#define OSTREL_FIELD_NAME(Name, XmlType) #Name " xsi:type=\"" XmlType "\""
// Each field's name text is made once per process, not once per record read
// or written: the serialiser takes it as a std::string.
#define OSTREL_FIELD_NAME_STRING(Name, XmlType)                                                    \
    []() -> const std::string& {                                                                   \
        static const std::string kName(OSTREL_FIELD_NAME(Name, XmlType));                          \
        return kName;                                                                              \
    }()
#define OSTREL_D_WRITE(Name, Kind, XmlType)                                                        \
    ::ostrel::TFieldTraits<Kind>::Write(serializer, OSTREL_FIELD_NAME_STRING(Name, XmlType),       \
                                        Name##_);
#define OSTREL_D_READ(Name, Kind, XmlType)                                                         \
    ::ostrel::TFieldTraits<Kind>::Read(serializer, OSTREL_FIELD_NAME_STRING(Name, XmlType),        \
                                       Name##_);
#define OSTREL_D_WRITE_LIST(List, IEntry, EntryName, TEntry)                                       \
    ::ostrel::WriteListField<IEntry>(serializer, OSTREL_FIELD_NAME_STRING(List, EntryName),        \
                                     List##_, TEntry::StaticClass());
#define OSTREL_D_READ_LIST(List, IEntry, EntryName, TEntry)                                        \
    ::ostrel::ReadListField<IEntry>(serializer, OSTREL_FIELD_NAME_STRING(List, EntryName),         \
                                    List##_, TEntry::StaticClass());
#define OSTREL_D_ASSIGN(Name, Kind, XmlType) ::ostrel::CheckStatus(typed->Set##Name(Name##_));
#define OSTREL_D_ASSIGN_CLEAR(List, IEntry, EntryName, TEntry)                                     \
    ::ostrel::CheckStatus(typed->Clear##List());
#define OSTREL_D_ASSIGN_LIST(List, IEntry, EntryName, TEntry)                                      \
    ::ostrel::CopyListEntries<IEntry>(List##_,                                                     \
                                      [&](IEntry* copy) { return typed->Add##List##Item(copy); });

#define OSTREL_RECORD_DEFINITION(TName, IName, Parent, BASE, FIELDS, LISTS)                        \
    const ::ostrel::TSerializableClass& TName::StaticClass() {                                     \
        static const ::ostrel::TSerializableClass kClass{#TName, &Parent::StaticClass(),           \
                                                         &::ostrel::ConstructSerializable<TName>}; \
        return kClass;                                                                             \
    }                                                                                              \
    const ::ostrel::TSerializableClass& TName::ClassType() const {                                 \
        return StaticClass();                                                                      \
    }                                                                                              \
    void TName::WriteTo(::ostrel::TSerializer& serializer) {                                       \
        BASE(OSTREL_D_WRITE)                                                                       \
        FIELDS(OSTREL_D_WRITE)                                                                     \
        LISTS(OSTREL_D_WRITE_LIST)                                                                 \
    }                                                                                              \
    void TName::ReadFrom(::ostrel::TSerializer& serializer) {                                      \
        BASE(OSTREL_D_READ)                                                                        \
        FIELDS(OSTREL_D_READ)                                                                      \
        LISTS(OSTREL_D_READ_LIST)                                                                  \
    }                                                                                              \
    ::ostrel::HResult TName::CreateBlank(::ostrel::IPortalObject** blank) {                        \
        return ::ostrel::CreateBlankRecord<TName>(blank);                                          \
    }                                                                                              \
    ::ostrel::HResult TName::AssignTo(::ostrel::IPortalObject* target) {                           \
        return ::ostrel::GuardCall([&] {                                                           \
            ::ostrel::ComPtr<IName> typed = ::ostrel::QueryRecordInterface<IName>(target);         \
            /* A record assigned to itself stays as it is: the lists are */                        \
            /* cleared before they are copied. */                                                  \
            if (!typed || typed.Get() == static_cast<IName*>(this)) {                              \
                return;                                                                            \
            }                                                                                      \
            BASE(OSTREL_D_ASSIGN)                                                                  \
            FIELDS(OSTREL_D_ASSIGN)                                                                \
            LISTS(OSTREL_D_ASSIGN_CLEAR)                                                           \
            LISTS(OSTREL_D_ASSIGN_LIST)                                                            \
        });                                                                                        \
    }
