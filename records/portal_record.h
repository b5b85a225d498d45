// TPortalSerializable, the base of every portal record, and TPortalRecord,
// which joins a record class to its interface. Also the helpers the record
// tables expand into: list entries, list fields in XML, deep copies.
#pragma once

#include "common/com/com_ptr.h"
#include "common/com/guard.h"
#include "common/com/interface_chain.h"
#include "records/interface_list.h"
#include "records/portal_interfaces.h"
#include "records/serializable.h"
#include "records/serializable_list.h"
#include "records/serializer.h"

#include <stdexcept>

namespace ostrel {

class TPortalSerializable : public TSerializable {
    OSTREL_ABSTRACT_SERIALIZABLE_CLASS(TPortalSerializable, TSerializable)
public:
    // A new record of the same class, made by the record constructor, every
    // field at its initial value.
    virtual HResult CreateBlank(IPortalObject** blank) = 0;
    // Copies this record's fields into target; the base copies nothing.
    virtual HResult AssignTo(IPortalObject* target);
};

// The interface side of a record class: QueryInterface along the interface's
// chain, reference counting shared with TSerializable, and the IPortalObject
// operations. Record classes derive from it and add their fields.
template <class Iface> class TPortalRecord : public TPortalSerializable, public Iface {
public:
    HResult QueryInterface(const Guid& iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (!FindInterfaceInChain<Iface>(this, iid, object)) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return TSerializable::AddRef(); }
    uint32_t Release() override { return TSerializable::Release(); }

    HResult Clone(IPortalObject** copy) override {
        return GuardCall([&] {
            ClearOut(copy);
            ComPtr<IPortalObject> blank;
            // Both bases name AssignTo; the record class overrides the two at
            // once, so either path reaches the same function.
            TPortalSerializable* self = this;
            CheckStatus(self->CreateBlank(blank.Out()), "CreateBlank");
            CheckStatus(self->AssignTo(blank.Get()), "AssignTo");
            *copy = blank.Detach();
        });
    }
    HResult GetObject(TSerializable** object) override {
        return GuardCall([&] {
            ClearOut(object);
            *object = this;
        });
    }
    HResult GetClassName(WideString* name) override {
        return GuardCall([&] {
            RequirePointer(name);
            *name = WideString::FromUtf8(ClassName());
        });
    }

    // This record through its own interface, with a new reference.
    ComPtr<Iface> Interface() { return ComPtr<Iface>(static_cast<Iface*>(this)); }
};

// The record's `I` interface, or empty when it has none.
template <class I> ComPtr<I> QueryRecordInterface(IUnknown* object) {
    ComPtr<I> typed;
    if (object) {
        object->QueryInterface(I::IID, typed.OutVoid());
    }
    return typed;
}

// A new record of class TRecord, owned by the returned reference.
template <class TRecord> auto NewRecord() {
    return CreateSerializable<TRecord>()->Interface();
}

template <class TRecord> HResult CreateBlankRecord(IPortalObject** blank) {
    return GuardCall([&] {
        ClearOut(blank);
        TRecord* record = CreateSerializable<TRecord>();
        CheckStatus(record->QueryInterface(IPortalObject::IID, reinterpret_cast<void**>(blank)));
    });
}

// The entry at index as the list's entry interface; none when the entry does
// not support it. Throws std::out_of_range outside the list.
template <class IEntry>
void GetListEntry(const TInterfaceList& list, int32_t index, IEntry** item) {
    ClearOut(item);
    ComPtr<IUnknown> entry = list.Item(index);
    entry->QueryInterface(IEntry::IID, reinterpret_cast<void**>(item));
}

// Writes the entries that support IEntry as an array, through a temporary
// list that does not own them.
template <class IEntry>
void WriteListField(TSerializer& serializer, const std::string& name, const TInterfaceList& list,
                    const TSerializableClass& entryClass) {
    std::vector<ComPtr<IUnknown>> entries = list.Snapshot();
    TOwned<TSerializableList> gathered(TSerializableList::CreateForClass(entryClass, false));
    for (const auto& entry : entries) {
        ComPtr<IPortalObject> record =
            QueryRecordInterface<IEntry>(entry.Get()).template As<IPortalObject>();
        TSerializable* object = nullptr;
        if (record && Succeeded(record->GetObject(&object)) && object) {
            gathered->Add(object);
        }
    }
    serializer.WriteArray(name, gathered.get());
}

// Reads an array through a temporary list that does not own its entries and
// appends each entry that supports IEntry to the list, which keeps it alive
// from then on; the others are freed.
template <class IEntry>
void ReadListField(TSerializer& serializer, const std::string& name, TInterfaceList& list,
                   const TSerializableClass& entryClass) {
    TOwned<TSerializableList> read(TSerializableList::CreateForClass(entryClass, false));
    try {
        serializer.ReadArray(name, read.get());
    } catch (...) {
        read->ClearFreeingItems();
        throw;
    }
    for (int i = 0; i < read->Count(); ++i) {
        TSerializable* object = read->Items(i);
        ComPtr<IEntry> entry;
        if (Succeeded(object->QueryInterface(IEntry::IID, entry.OutVoid()))) {
            *read->ItemPointer(i) = nullptr;
            list.Add(entry.Get());
        }
    }
    read->ClearFreeingItems();
}

// Adds a clone of every entry that is a portal record, in order, through add.
template <class IEntry, class Add> void CopyListEntries(const TInterfaceList& list, Add&& add) {
    for (const auto& entry : list.Snapshot()) {
        ComPtr<IPortalObject> record = QueryRecordInterface<IPortalObject>(entry.Get());
        if (!record) {
            continue;
        }
        ComPtr<IPortalObject> copy;
        CheckStatus(record->Clone(copy.Out()), "Clone");
        if (ComPtr<IEntry> typed = copy.template As<IEntry>()) {
            CheckStatus(add(typed.Get()));
        }
    }
}

} // namespace ostrel
